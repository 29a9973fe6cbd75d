#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../unit/drop_blocks.h"
#include "test_support.h"
#include "win32/clipboard_files.h"
#include "win32/dropped_paths.h"

namespace {

constexpr UINT kPasted = WM_APP + 7;

HGLOBAL globalCopy(const std::string& bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    return memory;
}

// A shell file list of wide names, as the shell's Copy puts it.
std::string wideList(const std::vector<std::u16string>& names) {
    std::string list;
    for (const auto& name : names) list += drop_blocks::wideName(name);
    return drop_blocks::block(true, list + drop_blocks::kWideEnd);
}

// The wide blocks of the table in global memory of their own size: read
// within it, each gives what the table says. (Its ANSI rows assume a code
// page of their own; the system's reads them here.)
TEST(pathsOfDrop, ReadsEachBlockWithinItsMemory) {
    for (const drop_blocks::Case& row : drop_blocks::table()) {
        if (row.block.size() < drop_blocks::kHeaderSize || row.block[16] == 0) continue;
        SCOPED_TRACE(row.name);
        HGLOBAL memory = globalCopy(row.block);
        EXPECT_EQ(pathsOfDrop(memory), row.paths);
        GlobalFree(memory);
    }
}

TEST(pathsOfDrop, ReadsAnAnsiListInTheSystemsCodePage) {
    HGLOBAL memory = globalCopy(drop_blocks::block(false, std::string("C:\\a b\\one.txt\0D:\\two\0\0", 24)));
    EXPECT_EQ(pathsOfDrop(memory), (std::vector<std::string>{"C:\\a b\\one.txt", "D:\\two"}));
    GlobalFree(memory);
}

std::vector<std::vector<std::string>> pasted;

LRESULT CALLBACK pasteProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPasted) {
        pasted.push_back(*takePostedPaths(lParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Dispatches this thread's messages until a paste arrived or the time is
// up; the longest stretch without a dispatch round in `slowest`.
bool waitForPaste(DWORD milliseconds, DWORD* slowest = nullptr) {
    const DWORD start = GetTickCount();
    DWORD last = start;
    while (pasted.empty() && GetTickCount() - start < milliseconds) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        const DWORD now = GetTickCount();
        if (slowest && now - last > *slowest) *slowest = now - last;
        last = now;
    }
    return !pasted.empty();
}

// The clipboard's owner on a thread of its own, which puts `block` there
// only when asked (delayed rendering, as the shell's Copy does), after
// `renderMilliseconds`. It holds the clipboard open instead while `hold`.
class ClipboardOwner {
public:
    ClipboardOwner(std::string block, DWORD renderMilliseconds, bool hold = false)
        : block_(std::move(block)), renderMilliseconds_(renderMilliseconds), hold_(hold) {
        ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &ClipboardOwner::run, this, 0, nullptr);
        WaitForSingleObject(ready_, 5000);
    }
    ~ClipboardOwner() {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    int renders() const { return renders_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ClipboardOwner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && message == WM_RENDERFORMAT && wParam == CF_HDROP) {
            ++self->renders_;
            Sleep(self->renderMilliseconds_);
            SetClipboardData(CF_HDROP, globalCopy(self->block_));
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    static DWORD WINAPI run(void* argument) {
        auto* self = static_cast<ClipboardOwner*>(argument);
        self->threadId_ = GetCurrentThreadId();
        WNDCLASSA kind = {};
        kind.lpfnWndProc = procedure;
        kind.hInstance = GetModuleHandleA(nullptr);
        kind.lpszClassName = "PlovexTestClipboardOwner";
        RegisterClassA(&kind);
        HWND window = CreateWindowA(kind.lpszClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, kind.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        if (OpenClipboard(window)) {
            EmptyClipboard();
            SetClipboardData(CF_HDROP, nullptr);
            if (!self->hold_) CloseClipboard();
        }
        SetEvent(self->ready_);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
        if (self->hold_) CloseClipboard();
        DestroyWindow(window);
        return 0;
    }

    std::string block_;
    DWORD renderMilliseconds_;
    bool hold_;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    std::atomic<int> renders_{0};
};

TEST(readClipboardFilesFor, PostsThePathsOfTheClipboardsFileList) {
    pasted.clear();
    MessageOnlyWindow window("PlovexPasteWindow", pasteProcedure);
    ClipboardOwner owner(wideList({u"C:\\a\\one.txt", u"D:\\\u4E2D\\two"}), 0);
    ASSERT_TRUE(readClipboardFilesFor(window.handle(), kPasted));
    ASSERT_TRUE(waitForPaste(5000));
    EXPECT_EQ(pasted.front(), (std::vector<std::string>{"C:\\a\\one.txt", "D:\\\xE4\xB8\xAD\\two"}));
    EXPECT_EQ(owner.renders(), 1);
}

// The owner takes 1.5 s to render: the caller's thread dispatches all the
// while, and the paths come once the list is there.
TEST(readClipboardFilesFor, ASlowOwnerNeverHoldsTheCallersThread) {
    pasted.clear();
    MessageOnlyWindow window("PlovexPasteWindow", pasteProcedure);
    ClipboardOwner owner(wideList({u"C:\\slow.txt"}), 1500);
    const DWORD start = GetTickCount();
    ASSERT_TRUE(readClipboardFilesFor(window.handle(), kPasted));
    EXPECT_LT(GetTickCount() - start, 250u);
    DWORD slowest = 0;
    ASSERT_TRUE(waitForPaste(10000, &slowest));
    EXPECT_GE(GetTickCount() - start, 1400u);
    EXPECT_LT(slowest, 250u);
    EXPECT_EQ(pasted.front(), (std::vector<std::string>{"C:\\slow.txt"}));
}

// Another program has the clipboard open: nothing comes, and nothing waits.
TEST(readClipboardFilesFor, NothingComesWhileAnotherHoldsTheClipboardOpen) {
    pasted.clear();
    MessageOnlyWindow window("PlovexPasteWindow", pasteProcedure);
    ClipboardOwner owner(wideList({u"C:\\held.txt"}), 0, true);
    ASSERT_TRUE(readClipboardFilesFor(window.handle(), kPasted));
    EXPECT_FALSE(waitForPaste(1000));
}

}  // namespace
