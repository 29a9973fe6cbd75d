// MainWindow as the program runs it: start-up, the eight bindings and the
// close request, on the real window, with the save dialog and the system
// operations of a packing job replaced so that no job leaves the test.
#include <windows.h>
#include <commctrl.h>

#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../../app/main_window.h"
#include "../../../app/window_geometry.h"
#include "../../../resources/resource_ids.h"
#include "../../../services/win32/job_lock.h"
#include "window_test_support.h"

namespace {

// Answers like a user who cancels, or who picks `answer`.
class ScriptedSaveDialog : public SaveDialog {
public:
    std::string askTarDestination() override {
        ++shows;
        return answer;
    }

    std::string answer;
    int shows = 0;
};

// A file system in which every step succeeds and nothing ever appears, and
// which notes whether the window's buttons were disabled while the job
// worked on it.
class WatchedFiles : public FileOperations {
public:
    std::string tempFolderPath() override { return "C:\\temp\\"; }
    bool createDirectory(const std::string&) override { return look(); }
    bool writeFileBytes(const std::string&, const void*, std::size_t) override { return look(); }
    bool createNewFile(const std::string&) override { return look(); }
    bool moveFile(const std::string&, const std::string&) override { return look(); }
    bool replaceFile(const std::string&, const std::string&) override { return look(); }
    bool deleteFile(const std::string&) override { return look(); }
    bool fileExists(const std::string&) override { return false; }
    bool deleteDirectoryTree(const std::string&) override { return look(); }
    bool fileFacts(const std::string&, FileFacts& facts) override {
        facts = FileFacts();
        return look();
    }
    bool fileFactsForReading(const std::string& path, FileFacts& facts) override { return fileFacts(path, facts); }
    bool fileFactsForReadingThenDelete(const std::string& path, FileFacts& facts) override {
        return fileFacts(path, facts);
    }
    bool flushFile(const std::string&, const std::function<void()>&) override { return look(); }
    std::string volumeOf(const std::string&) override { return std::string(); }
    unsigned long long largestFileOn(const std::string&) override { return 0; }
    bool freeBytesOn(const std::string&, unsigned long long&) override { return false; }
    LinkResult createHardLink(const std::string&, const std::string&, FileFacts& facts) override {
        facts = FileFacts();
        return look() ? LinkResult::Made : LinkResult::Refused;
    }
    bool copyInPieces(const std::string&, const std::string&, CopyLifetime, const CopyProgress&) override {
        // As a huge job might, running out of memory halfway.
        if (throwOnCopy) throw std::bad_alloc();
        return look();
    }
    bool listFolder(const std::string&, std::vector<FolderItem>&, const ListingProgress&) override {
        return look();
    }
    void abandonCopy() override { ++abandoned; }
    FileFailure lastFailure() override { return FileFailure::Other; }
    bool readFileBytes(const std::string&, std::size_t, std::string&) override { return false; }
    std::string longPathOf(const std::string&) override { return std::string(); }
    std::string redirectedSystemFolder() override { return std::string(); }
    std::string identityOf(const std::string&) override { return std::string(); }
    bool sameName(const std::string& a, const std::string& b) override { return a == b; }
    bool isLinkAt(const std::string&) override { return false; }
    bool holdUnchanged(const std::string&, const void*, std::size_t) override { return look(); }
    void releaseHeldFiles() override {}

    HWND dialog = nullptr;
    bool throwOnCopy = false;
    int abandoned = 0;
    // Called at each step the job takes, as the window's events would be.
    std::function<void()> duringJob;
    int calls = 0;
    int callsWithButtonsEnabled = 0;

private:
    bool look() {
        ++calls;
        if (duringJob) duringJob();
        for (int id : {IDC_DELETE_SELECTED, IDC_DELETE_ALL, IDC_START_PACKING})
            if (IsWindowEnabled(GetDlgItem(dialog, id))) {
                ++callsWithButtonsEnabled;
                break;
            }
        return true;
    }
};

// Processes that never start: the job gives up after staging.
class NoProcesses : public ProcessOperations {
public:
    ProcessHandle startHidden(const std::string&, const std::string&) override {
        ++starts;
        return nullptr;
    }
    bool waitForInputOrExit(ProcessHandle, unsigned) override { return true; }
    unsigned long long clockMilliseconds() override { return GetTickCount64(); }
    void closeProcess(ProcessHandle) override {}
    void processPendingEvents() override {}
    void runConcurrently(std::size_t count, const std::function<void(std::size_t)>& step,
                         const std::function<void()>&) override {
        for (std::size_t i = 0; i < count; ++i) step(i);
    }
    bool endToolProcess(const std::string&) override { return false; }
    bool acquireJobLock() override {
        ++locks;
        return true;
    }
    void releaseJobLock() override { --locks; }

    int starts = 0;
    int locks = 0;  // held now
};

// Notes each name the window gives, and takes them or not as told.
class RecordedNames : public AccessibleNames {
public:
    struct Given {
        HWND control;
        std::string name;
        Role role;
    };

    bool nameControl(Control control, const std::string& name, Role role) override {
        given.push_back({static_cast<HWND>(control), name, role});
        return takes;
    }

    std::vector<Given> given;
    bool takes = true;
};

// Notes each taskbar call as "state N" or "value C/T".
class RecordedTaskbar : public TaskbarProgress {
public:
    void showState(State state) override { calls.push_back("state " + std::to_string(static_cast<int>(state))); }
    void showValue(unsigned completed, unsigned total) override {
        calls.push_back("value " + std::to_string(completed) + "/" + std::to_string(total));
    }
    void callUserBack() override { calls.push_back("call back"); }

    std::vector<std::string> calls;
};

const PayloadFile kPayloadFiles[] = {{"quib_tar.exe", reinterpret_cast<const unsigned char*>("MZ"), 2}};
const ToolPayload kTestPayload = {kPayloadFiles, 1};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : mainWindow(services()) { mainWindow.takeModuleInstance(); }

    MainWindowServices services() {
        MainWindowServices replaced;
        replaced.saveDialog = &saveDialog;
        replaced.files = &files;
        replaced.processes = &processes;
        replaced.payload = &kTestPayload;
        replaced.openAddress = [this](const std::string& address) { opened.push_back(address); };
        replaced.names = &names;
        return replaced;
    }

    INT_PTR run(const std::function<void(HWND)>& body) { return run(mainWindow, body); }
    static INT_PTR run(MainWindow& window, const std::function<void(HWND)>& body) {
        return runWhileShown([&] { return window.runMainWindow(); }, [&] { return window.windowHandle(); }, body);
    }

    static void drop(HWND dialog, const std::vector<std::string>& paths) {
        SendMessageA(GetDlgItem(dialog, IDC_FILE_LIST), WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop(paths)), 0);
    }

    // The rows as the list box holds them, in UTF-16.
    static std::vector<std::wstring> rows(HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
        std::vector<std::wstring> texts;
        int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]))));
            texts.push_back(text);
        }
        return texts;
    }

    std::vector<std::string> sourcePaths() const {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < mainWindow.fileList().size(); ++i)
            paths.push_back(mainWindow.fileList().entry(i).sourcePath);
        return paths;
    }

    static void click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

    ScriptedSaveDialog saveDialog;
    WatchedFiles files;
    NoProcesses processes;
    std::vector<std::string> opened;
    RecordedNames names;
    MainWindow mainWindow;
};

TEST_F(MainWindowTest, IsShownCentredWithItsIconAndTheFinalLabel) {
    run([&](HWND dialog) {
        EXPECT_EQ(ansiText(dialog), "Plovex V1.0");

        RECT outer;
        GetWindowRect(dialog, &outer);
        EXPECT_EQ(outer.left, centredCoordinate(GetSystemMetrics(SM_CXSCREEN), outer.right - outer.left));
        EXPECT_EQ(outer.top, centredCoordinate(GetSystemMetrics(SM_CYSCREEN), outer.bottom - outer.top));

        EXPECT_NE(SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0), 0);
        EXPECT_EQ(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), 0);

        HWND label = GetDlgItem(dialog, IDC_SHOP_LINK);
        EXPECT_EQ(ansiText(label), ShopLink::labelText());
        EXPECT_EQ(askColours(dialog, label, WM_CTLCOLORSTATIC).text, kShopLinkColour);

        // The window and its six controls are all dispatched.
        EXPECT_NE(dispatchTargetOf(dialog), nullptr);
        for (int id = IDC_FILE_LIST; id <= IDC_SHOP_LINK; ++id)
            EXPECT_NE(dispatchTargetOf(GetDlgItem(dialog, id)), nullptr) << id;

        EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, IDC_FILE_LIST), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_GETPOS, 0, 0), 0);
        EXPECT_TRUE(rows(dialog).empty());
    });
}

// The list and the bar have no label before them, and the link is read as
// a link: each is named once, before the window is shown.
TEST_F(MainWindowTest, NamesTheListTheBarAndTheLinkForAScreenReader) {
    std::size_t namedBeforeShown = 0;
    run([&](HWND dialog) {
        namedBeforeShown = names.given.size();
        using Role = AccessibleNames::Role;
        struct Expected {
            int id;
            const char* name;
            Role role;
        };
        // "要打包的文件", "打包进度" and "官方淘宝店" in UTF-8.
        const Expected expected[] = {
            {IDC_FILE_LIST, "\xE8\xA6\x81\xE6\x89\x93\xE5\x8C\x85\xE7\x9A\x84\xE6\x96\x87\xE4\xBB\xB6",
             Role::OfItsKind},
            {IDC_PROGRESS, "\xE6\x89\x93\xE5\x8C\x85\xE8\xBF\x9B\xE5\xBA\xA6", Role::OfItsKind},
            {IDC_SHOP_LINK, "\xE5\xAE\x98\xE6\x96\xB9\xE6\xB7\x98\xE5\xAE\x9D\xE5\xBA\x97", Role::Link},
        };
        ASSERT_EQ(names.given.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(names.given[i].control, GetDlgItem(dialog, expected[i].id)) << i;
            EXPECT_EQ(names.given[i].name, expected[i].name) << i;
            EXPECT_EQ(names.given[i].role, expected[i].role) << i;
        }
    });
    EXPECT_EQ(namedBeforeShown, 3u);
}

// Wine has no annotation service, and Windows may refuse a name: nothing
// else changes. Every control still does what it did.
TEST_F(MainWindowTest, WorksTheSameWhenNoNameIsTaken) {
    names.takes = false;
    saveDialog.answer = "C:\\out\\backup";
    run([&](HWND dialog) {
        EXPECT_EQ(names.given.size(), 3u);
        HWND label = GetDlgItem(dialog, IDC_SHOP_LINK);
        EXPECT_EQ(ansiText(label), ShopLink::labelText());
        EXPECT_EQ(askColours(dialog, label, WM_CTLCOLORSTATIC).text, kShopLinkColour);
        EXPECT_TRUE(GetWindowLongA(label, GWL_STYLE) & WS_TABSTOP);

        drop(dialog, {"C:\\a", "C:\\b"});
        SendMessageA(GetDlgItem(dialog, IDC_FILE_LIST), LB_SETCURSEL, 0, 0);
        click(dialog, IDC_DELETE_SELECTED);
        EXPECT_EQ(rows(dialog), std::vector<std::wstring>{L"b"});

        SendMessageA(label, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        EXPECT_EQ(opened, std::vector<std::string>{shopAddress});

        files.dialog = dialog;
        click(dialog, IDC_START_PACKING);
        EXPECT_EQ(processes.starts, 1);
        EXPECT_GE(SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_GETPOS, 0, 0), 20);
    });
}

// The window's jobs go through the taskbar's view: a job whose script never
// starts is red on the button as on the bar, until the next job starts.
TEST_F(MainWindowTest, JobsShowOnTheTaskbarButton) {
    RecordedTaskbar taskbar;
    MainWindowServices withTaskbar = services();
    withTaskbar.taskbar = &taskbar;
    MainWindow window(withTaskbar);
    window.takeModuleInstance();
    saveDialog.answer = "C:\\out\\backup";
    using State = TaskbarProgress::State;
    const std::string normal = "state " + std::to_string(static_cast<int>(State::Normal));
    const std::string error = "state " + std::to_string(static_cast<int>(State::Error));
    run(window, [&](HWND dialog) {
        EXPECT_TRUE(taskbar.calls.empty());
        drop(dialog, {"C:\\in\\one.txt"});
        click(dialog, IDC_START_PACKING);
        ASSERT_GE(taskbar.calls.size(), 4u);
        EXPECT_EQ(taskbar.calls.front(), normal);
        EXPECT_EQ(taskbar.calls[1], "value 20/100");
        // The user is called back once the job has ended.
        EXPECT_EQ(taskbar.calls.back(), "call back");
        EXPECT_EQ(taskbar.calls[taskbar.calls.size() - 2], error);
        const LRESULT bar = SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_GETPOS, 0, 0);
        EXPECT_EQ(taskbar.calls[taskbar.calls.size() - 3], "value " + std::to_string(bar) + "/100");

        taskbar.calls.clear();
        click(dialog, IDC_START_PACKING);
        ASSERT_FALSE(taskbar.calls.empty());
        EXPECT_EQ(taskbar.calls.front(), normal);
    });
}

TEST_F(MainWindowTest, DropsAddOneEntryAndRowPerPath) {
    run([&](HWND dialog) {
        // "中文\文件.txt", and "보고서 😀.txt" which code page 936 cannot hold.
        const std::string chinese = "C:\\\xE4\xB8\xAD\xE6\x96\x87\\\xE6\x96\x87\xE4\xBB\xB6.txt";
        const std::string hangul = "C:\\in\\\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C \xF0\x9F\x98\x80.txt";
        drop(dialog, {"C:\\in\\one.txt", chinese, "C:\\", hangul});
        drop(dialog, {"D:\\photos\\"});
        // A drive root has no bare name; a folder has its own.
        EXPECT_EQ(rows(dialog), (std::vector<std::wstring>{L"one.txt", L"\x6587\x4EF6.txt", L"",
                                                           L"\xBCF4\xACE0\xC11C \xD83D\xDE00.txt", L"photos"}));
        EXPECT_EQ(sourcePaths(),
                  (std::vector<std::string>{"C:\\in\\one.txt", chinese, "C:\\", hangul, "D:\\photos\\"}));
    });
}

TEST_F(MainWindowTest, DeleteButtonsRemoveTheSelectedRowOrAll) {
    run([&](HWND dialog) {
        drop(dialog, {"C:\\a", "C:\\b", "C:\\c"});
        HWND list = GetDlgItem(dialog, IDC_FILE_LIST);

        click(dialog, IDC_DELETE_SELECTED);  // nothing selected
        EXPECT_EQ(rows(dialog).size(), 3u);

        SendMessageA(list, LB_SETCURSEL, 1, 0);
        click(dialog, IDC_DELETE_SELECTED);
        EXPECT_EQ(rows(dialog), (std::vector<std::wstring>{L"a", L"c"}));
        EXPECT_EQ(sourcePaths(), (std::vector<std::string>{"C:\\a", "C:\\c"}));

        // Any other notification from the button is no click.
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_DELETE_SELECTED, BN_DOUBLECLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_DELETE_SELECTED)));
        EXPECT_EQ(rows(dialog).size(), 2u);

        click(dialog, IDC_DELETE_ALL);
        EXPECT_TRUE(rows(dialog).empty());
        EXPECT_EQ(mainWindow.fileList().size(), 0u);
    });
}

TEST_F(MainWindowTest, PackButtonAsksForADestinationOnlyWithFilesListed) {
    saveDialog.answer = "";  // the user cancels
    run([&](HWND dialog) {
        click(dialog, IDC_START_PACKING);
        EXPECT_EQ(saveDialog.shows, 0);

        drop(dialog, {"C:\\in\\one.txt"});
        click(dialog, IDC_START_PACKING);
        EXPECT_EQ(saveDialog.shows, 1);

        // A cancelled job touches nothing.
        EXPECT_EQ(files.calls, 0);
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_GETPOS, 0, 0), 0);
        for (int id : {IDC_DELETE_SELECTED, IDC_DELETE_ALL, IDC_START_PACKING})
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    });
}

TEST_F(MainWindowTest, PackJobRunsWithTheButtonsDisabled) {
    saveDialog.answer = "C:\\out\\backup";
    run([&](HWND dialog) {
        files.dialog = dialog;
        drop(dialog, {"C:\\in\\one.txt"});
        click(dialog, IDC_START_PACKING);

        EXPECT_GT(files.calls, 0);
        EXPECT_EQ(files.callsWithButtonsEnabled, 0);
        EXPECT_EQ(processes.starts, 1);
        EXPECT_GE(SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_GETPOS, 0, 0), 20);
        for (int id : {IDC_DELETE_SELECTED, IDC_DELETE_ALL, IDC_START_PACKING})
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        // The job reads the list and leaves it as it was.
        EXPECT_EQ(sourcePaths(), std::vector<std::string>{"C:\\in\\one.txt"});
    });
}

// The job disables the button that has the focus: the focus goes to the
// list first, so that the keys still reach a control, and comes back to the
// button with it.
TEST_F(MainWindowTest, AJobKeepsTheFocusOffItsDisabledButtonsAndGivesItBack) {
    saveDialog.answer = "C:\\out\\backup";
    run([&](HWND dialog) {
        HWND button = GetDlgItem(dialog, IDC_START_PACKING);
        HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
        files.dialog = dialog;
        drop(dialog, {"C:\\in\\one.txt"});
        std::vector<HWND> seen;
        files.duringJob = [&] {
            if (seen.empty() || seen.back() != GetFocus()) seen.push_back(GetFocus());
        };
        // A click gives the button the focus, as a user's does.
        click(dialog, IDC_START_PACKING);
        EXPECT_EQ(seen, std::vector<HWND>{list});
        EXPECT_EQ(GetFocus(), button);
    });
}

// With no focus at all, Windows sends Escape to the window as a system key.
TEST_F(MainWindowTest, EscapeWithTheFocusNowhereStopsTheJob) {
    saveDialog.answer = "C:\\out\\backup";
    run([&](HWND dialog) {
        files.dialog = dialog;
        drop(dialog, {"C:\\in\\one.txt"});
        bool pressed = false;
        files.duringJob = [&] {
            if (pressed) return;
            pressed = true;
            SetFocus(nullptr);
            SendMessageW(dialog, WM_SYSKEYDOWN, VK_ESCAPE, 0x00010001);
        };
        click(dialog, IDC_START_PACKING);
        files.duringJob = nullptr;
        EXPECT_TRUE(pressed);
        // Stopped: the bar back at 0 in its own colour, the tool never run.
        HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
        EXPECT_NE(SendMessageA(bar, PBM_GETBARCOLOR, 0, 0), static_cast<LRESULT>(ProgressBar::kFailedColour));
        EXPECT_EQ(processes.starts, 0);
    });
}

// A log-off or shutdown asked during a job is told to wait; without one it
// may go on. Ended all the same, the job stops at once, its copy let go.
TEST_F(MainWindowTest, TheSessionWaitsForAJobAndEndingItStopsTheJob) {
    saveDialog.answer = "C:\\out\\backup";
    run([&](HWND dialog) {
        files.dialog = dialog;
        drop(dialog, {"C:\\in\\one.txt"});
        EXPECT_EQ(SendMessageW(dialog, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
        SendMessageW(dialog, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        EXPECT_EQ(files.abandoned, 0);

        LRESULT duringJob = -1;
        files.duringJob = [&] {
            if (duringJob != -1) return;
            duringJob = SendMessageW(dialog, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
            // A session that does not end after all changes nothing.
            SendMessageW(dialog, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
            EXPECT_EQ(files.abandoned, 0);
            SendMessageW(dialog, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
            EXPECT_EQ(files.abandoned, 1);
        };
        click(dialog, IDC_START_PACKING);
        files.duringJob = nullptr;
        EXPECT_EQ(duringJob, FALSE);
        // Stopped: the bar back at 0 in its own colour, the tool never run.
        HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
        EXPECT_NE(SendMessageA(bar, PBM_GETBARCOLOR, 0, 0), static_cast<LRESULT>(ProgressBar::kFailedColour));
        EXPECT_EQ(processes.starts, 0);
        EXPECT_EQ(SendMessageW(dialog, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    });
}

TEST_F(MainWindowTest, ShopLinkFollowsTheMouseAndOpensTheAddress) {
    run([&](HWND dialog) {
        HWND label = GetDlgItem(dialog, IDC_SHOP_LINK);
        RECT area;
        GetWindowRect(label, &area);
        SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
        pumpFor(dialog, 100);

        SendMessageA(label, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
        EXPECT_EQ(askColours(dialog, label, WM_CTLCOLORSTATIC).text, kShopLinkHoverColour);

        SendMessageA(label, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        SendMessageA(label, WM_LBUTTONUP, 0, MAKELPARAM(9, 4));
        EXPECT_EQ(opened, (std::vector<std::string>{shopAddress, shopAddress}));
        EXPECT_EQ(askColours(dialog, label, WM_CTLCOLORSTATIC).text, kShopLinkHoverColour);

        SetCursorPos(0, 0);
        EXPECT_TRUE(pumpUntil(
            dialog, [&] { return askColours(dialog, label, WM_CTLCOLORSTATIC).text == kShopLinkColour; }, 3000));
    });
}

TEST_F(MainWindowTest, EscapeAndEnterDoNothing) {
    INT_PTR result = run([&](HWND dialog) {
        drop(dialog, {"C:\\a"});
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(rows(dialog).size(), 1u);
        EXPECT_EQ(saveDialog.shows, 0);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(MainWindowTest, CloseEndsTheRunWithZeroAndLetsGoOfEveryWindow) {
    std::vector<HWND> windows;
    INT_PTR result = run([&](HWND dialog) {
        windows.push_back(dialog);
        for (int id = IDC_FILE_LIST; id <= IDC_SHOP_LINK; ++id) windows.push_back(GetDlgItem(dialog, id));
        SendMessageA(dialog, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindowVisible(dialog));
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(mainWindow.windowHandle(), nullptr);
    ASSERT_EQ(windows.size(), 7u);
    for (HWND window : windows) {
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(dispatchTargetOf(window), nullptr);
    }
}

// Another instance that holds the program's own job lock, in the user's
// temporary folder, on a thread of its own. It lets go when told to, or
// after a while, so that a wait that never ends fails the test instead of
// hanging it.
class AnotherInstance {
public:
    AnotherInstance() : letGo_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, held] {
            JobLock lock([] { return Win32FileOperations().tempFolderPath(); });
            holds_ = lock.acquire();
            SetEvent(held);
            WaitForSingleObject(letGo_, 10000);
            if (holds_) lock.release();
        });
        WaitForSingleObject(held, 10000);
        CloseHandle(held);
    }
    ~AnotherInstance() {
        SetEvent(letGo_);
        thread_.join();
        CloseHandle(letGo_);
    }
    AnotherInstance(const AnotherInstance&) = delete;
    AnotherInstance& operator=(const AnotherInstance&) = delete;

    bool holds() const { return holds_; }

private:
    HANDLE letGo_;
    std::thread thread_;
    bool holds_ = false;
};

// The close box while a job waits for another instance: the wait ends, the
// job is refused with nothing touched, and the run ends with the window.
TEST_F(MainWindowTest, CloseWhileAJobWaitsForAnotherInstanceEndsTheRun) {
    AnotherInstance other;
    ASSERT_TRUE(other.holds());
    saveDialog.answer = "C:\\out\\backup";
    MainWindowServices realProcesses = services();
    realProcesses.processes = nullptr;
    MainWindow window(realProcesses);
    window.takeModuleInstance();
    ULONGLONG jobMilliseconds = 0;
    INT_PTR result = run(window, [&](HWND dialog) {
        files.dialog = dialog;
        drop(dialog, {"C:\\in\\one.txt"});
        // The job disables the buttons just before it asks for the lock, and
        // the close is dispatched while it waits.
        std::thread closeBox([dialog] {
            const ULONGLONG end = GetTickCount64() + 5000;
            while (IsWindowEnabled(GetDlgItem(dialog, IDC_START_PACKING)) && GetTickCount64() < end) Sleep(10);
            PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        const ULONGLONG started = GetTickCount64();
        click(dialog, IDC_START_PACKING);
        jobMilliseconds = GetTickCount64() - started;
        closeBox.join();
        EXPECT_FALSE(IsWindowVisible(dialog));
        EXPECT_EQ(files.calls, 0);
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_GETBARCOLOR, 0, 0),
                  static_cast<LRESULT>(ProgressBar::kFailedColour));
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window.windowHandle(), nullptr);
    // Well before the other instance would have let go.
    EXPECT_LT(jobMilliseconds, 5000u);
}

TEST_F(MainWindowTest, JobCutShortByAnExceptionGivesTheButtonsAndTheLockBack) {
    saveDialog.answer = "C:\\out\\backup";
    files.throwOnCopy = true;
    run([&](HWND dialog) {
        files.dialog = dialog;
        drop(dialog, {"C:\\in\\one.txt"});
        click(dialog, IDC_START_PACKING);
        EXPECT_EQ(saveDialog.shows, 1);
        for (int id : {IDC_DELETE_SELECTED, IDC_DELETE_ALL, IDC_START_PACKING})
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        EXPECT_EQ(processes.locks, 0);
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_GETBARCOLOR, 0, 0),
                  static_cast<LRESULT>(ProgressBar::kFailedColour));

        // The window goes on working: the next job runs to its start.
        files.throwOnCopy = false;
        drop(dialog, {"C:\\in\\two.txt"});
        EXPECT_EQ(rows(dialog), (std::vector<std::wstring>{L"one.txt", L"two.txt"}));
        click(dialog, IDC_START_PACKING);
        EXPECT_EQ(saveDialog.shows, 2);
        EXPECT_EQ(processes.starts, 1);
        EXPECT_EQ(processes.locks, 0);
    });
}

}  // namespace
