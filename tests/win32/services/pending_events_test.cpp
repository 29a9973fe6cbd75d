#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"
#include "win32/pending_events.h"

namespace {

constexpr UINT kFirst = WM_APP + 1;
constexpr UINT kSecond = WM_APP + 2;

std::vector<UINT> handled;

LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_APP || message == WM_KEYDOWN || message == WM_CHAR) {
        handled.push_back(message);
        // A handler may queue more; that is dispatched in the same call.
        if (message == kFirst) PostMessageA(window, kSecond, 0, 0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A message-only window on this thread whose procedure records what reaches it.
class RecordingWindow : public MessageOnlyWindow {
public:
    RecordingWindow() : MessageOnlyWindow("PlovexRecordingWindow", recordingProcedure) { handled.clear(); }
};

bool nextMessageIsQuit(WPARAM* exitCode) {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) || message.message != WM_QUIT)
        return false;
    *exitCode = message.wParam;
    return true;
}

TEST(processPendingEvents, DispatchesEverythingQueuedIncludingWhatHandlersQueue) {
    RecordingWindow window;
    ASSERT_NE(window.handle(), nullptr);
    PostMessageA(window.handle(), kFirst, 0, 0);
    processPendingEvents();
    EXPECT_EQ(handled, (std::vector<UINT>{kFirst, kSecond}));
    MSG left;
    EXPECT_FALSE(PeekMessageA(&left, window.handle(), 0, 0, PM_NOREMOVE));
}

TEST(processPendingEvents, TranslatesKeysIntoCharacters) {
    RecordingWindow window;
    ASSERT_NE(window.handle(), nullptr);
    PostMessageA(window.handle(), WM_KEYDOWN, 'A', 1);
    processPendingEvents();
    EXPECT_EQ(handled, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
}

TEST(processPendingEvents, LeavesAQuitMessageQueuedBehindTheOthers) {
    RecordingWindow window;
    ASSERT_NE(window.handle(), nullptr);
    PostMessageA(window.handle(), kFirst, 0, 0);
    PostQuitMessage(5);
    processPendingEvents();
    EXPECT_EQ(handled, (std::vector<UINT>{kFirst, kSecond}));
    WPARAM exitCode = 0;
    EXPECT_TRUE(nextMessageIsQuit(&exitCode));
    EXPECT_EQ(exitCode, 5u);

    // A second call finds only the quit and leaves it too.
    processPendingEvents();
    EXPECT_TRUE(nextMessageIsQuit(&exitCode));
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

DWORD WINAPI runOnEmptyQueue(void*) {
    processPendingEvents();
    return 0;
}

TEST(processPendingEvents, ReturnsAtOnceOnAnEmptyQueue) {
    // A thread of its own starts with an empty queue. Should the call block
    // waiting for a message, the watchdog's message sets it free.
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, runOnEmptyQueue, nullptr, 0, &threadId);
    ASSERT_NE(thread, nullptr);
    const bool returned = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
    if (!returned) {
        PostThreadMessageA(threadId, WM_NULL, 0, 0);
        WaitForSingleObject(thread, 5000);
    }
    CloseHandle(thread);
    EXPECT_TRUE(returned);
}

}  // namespace
