// The save dialog as the packing job shows it, answered from a second
// thread the way a user would.
#include <windows.h>
#include <dlgs.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../../packing/win32/destination_dialog.h"

namespace {

// "保存文件(*.tar)|*.tar" in code page 936, as the job passes it.
const char kTarFilter[] = "\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE(*.tar)|*.tar";

BOOL CALLBACK findOwnDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || std::string(name) != "#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

std::vector<std::wstring> fileTypes(HWND dialog) {
    std::vector<std::wstring> types;
    HWND combo = GetDlgItem(dialog, cmb1);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]))));
        types.push_back(text);
    }
    return types;
}

// Runs `show` on this thread; `answer` runs on another thread with the
// dialog's window once it is up, and must close it.
void showAnswered(const std::function<void()>& show, const std::function<void(HWND)>& answer) {
    std::atomic<bool> showing{true};
    std::thread user([&] {
        HWND window = nullptr;
        for (int attempt = 0; attempt < 400 && showing && !window; ++attempt) {
            Sleep(50);
            EnumWindows(findOwnDialog, reinterpret_cast<LPARAM>(&window));
        }
        if (window) answer(window);
    });
    show();
    showing = false;
    user.join();
}

std::string temporaryFolder() {
    char buffer[MAX_PATH];
    return std::string(buffer, GetTempPathA(MAX_PATH, buffer));
}

TEST(DestinationDialog, AsksForATarFileWithNoOwnerAndItsFileTypeInUtf16InEveryCodePage) {
    DestinationDialog dialog;
    std::vector<std::wstring> types;
    HWND owner = reinterpret_cast<HWND>(1);
    std::string answer = "not asked";
    showAnswered([&] { answer = dialog.askTarDestination(); },
                 [&](HWND window) {
                     types = fileTypes(window);
                     owner = GetWindow(window, GW_OWNER);
                     PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                  reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
                 });
    EXPECT_EQ(answer, "");
    EXPECT_EQ(types, std::vector<std::wstring>{L"\x4FDD\x5B58\x6587\x4EF6(*.tar)"});
    // The main window stays usable while the dialog is open.
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(dialog.record().Flags & OFN_EXPLORER, static_cast<DWORD>(OFN_EXPLORER));
    ASSERT_NE(dialog.record().lpstrFilter, nullptr);
    EXPECT_EQ(std::string(dialog.record().lpstrFilter, sizeof kTarFilter + 1),
              std::string("\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE(*.tar)\0*.tar\0\0", sizeof kTarFilter + 1));
    EXPECT_EQ(dialog.chosenPath(), "");
}

// The answer is the path as the user typed it, in UTF-8, whatever the code
// page holds: "보고서 €–" has no form in 936 or 1252 as a whole.
TEST(DestinationDialog, ChosenPathComesBackInUtf8WhateverTheCodePage) {
    const std::string name = "\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C \xE2\x82\xAC\xE2\x80\x93";
    const std::wstring wideName = L"\xBCF4\xACE0\xC11C \x20AC\x2013";
    const std::string folder = temporaryFolder();
    wchar_t wideFolder[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, folder.c_str(), -1, wideFolder, MAX_PATH);

    DestinationDialog dialog;
    dialog.setUpDialog("", kTarFilter, 0, "", "");
    bool chosen = false;
    showAnswered([&] { chosen = dialog.showSaveDialog(nullptr); }, [&](HWND window) {
        HWND box = GetDlgItem(window, cmb13);
        if (!box) box = GetDlgItem(window, edt1);
        const std::wstring typed = wideFolder + wideName;
        SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(dialog.chosenPath(), folder + name);
}

std::string currentFolder() {
    char buffer[MAX_PATH];
    return std::string(buffer, GetCurrentDirectoryA(MAX_PATH, buffer));
}

// Types `text` into the name box and presses OK: a file's path chooses the
// file, a folder's path goes into the folder.
void typeAndPressOk(HWND dialog, const std::string& text) {
    HWND box = GetDlgItem(dialog, cmb13);
    if (!box) box = GetDlgItem(dialog, edt1);
    SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// A current folder is held open: a folder the dialog left current could not
// be renamed, nor its USB stick removed, until the program ends.
TEST(DestinationDialog, PutsTheCurrentFolderBackWhateverTheAnswer) {
    const std::string temporary = temporaryFolder();
    const std::string before = temporary + "plovex_dialog_before_" + std::to_string(GetCurrentProcessId());
    const std::string chosen = temporary + "plovex_dialog_chosen_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(before.c_str(), nullptr);
    CreateDirectoryA(chosen.c_str(), nullptr);
    const std::string testsFolder = currentFolder();

    const struct {
        const char* what;
        bool choose;
    } rows[] = {{"a file chosen in another folder", true}, {"cancelled in another folder", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(SetCurrentDirectoryA(before.c_str()));
        DestinationDialog dialog;
        std::string answer = "not asked";
        std::string whileOpen;
        showAnswered([&] { answer = dialog.askTarDestination(); },
                     [&](HWND window) {
                         if (row.choose) {
                             typeAndPressOk(window, chosen + "\\archive.tar");
                             return;
                         }
                         typeAndPressOk(window, chosen);
                         Sleep(1000);
                         whileOpen = currentFolder();
                         PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                      reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
                     });
        EXPECT_EQ(answer, row.choose ? chosen + "\\archive.tar" : "");
        EXPECT_EQ(currentFolder(), before) << "while open: " << whileOpen;
    }
    SetCurrentDirectoryA(testsFolder.c_str());
    RemoveDirectoryA(before.c_str());
    RemoveDirectoryA(chosen.c_str());
}

}  // namespace
