#pragma once
#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

#include "control_event.h"
#include "dispatch.h"

// The main window itself: a modal dialog from a template. It routes its
// children's notifications and colour requests to their objects.
class DialogWindow : public DispatchTarget {
public:
    // The run's result; nothing changes it.
    static constexpr INT_PTR kRunResult = 0;

    // Escape, whichever control has the focus (IDCANCEL); a job at work
    // takes it as a request to stop.
    ClickedHandler onCancel;
    // A log-off or shutdown asks whether the session may end: true lets it.
    // Unset, it may.
    std::function<bool()> mayEndSession;
    // The session ends, whatever was answered: the process may be ended at
    // any moment once this returns.
    ClickedHandler onSessionEnd;

    DialogWindow() = default;
    ~DialogWindow() override;

    // Stores `onCreated`, makes the background brush and runs the window of
    // `templateId` modally with no owner. `onCreated` runs inside the
    // window's creation, before it is first shown. Returns the run's result
    // once the window is closed, or -1 when it could not be created.
    INT_PTR runModal(HINSTANCE instance, int templateId, CreatedHandler onCreated);

    // Whether this run was asked to close. The window is hidden then, and
    // the run ends once the handler at work returns.
    bool closeRequested() const { return closeRequested_; }
    HBRUSH backgroundBrush() const { return backgroundBrush_; }
    HBRUSH onColourRequest(HDC dc) override;

    // A message that the system names only at run time (RegisterWindowMessage),
    // such as the taskbar's notice that the window's button exists.
    void onRegisteredMessage(UINT message, std::function<void()> handler);
    // A message the program posts to itself (WM_APP and on), with its
    // parameters.
    void onPostedMessage(UINT message, std::function<void(WPARAM, LPARAM)> handler);
    void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool answerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer) override;

private:
    static INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR onInitDialog(HWND window, LPARAM self);
    static INT_PTR onCommand(HWND window, WPARAM wParam, LPARAM lParam);
    static INT_PTR onControlColour(WPARAM wParam, LPARAM lParam);
    static INT_PTR onClose(HWND window);

    CreatedHandler created_;
    std::vector<std::pair<UINT, std::function<void(WPARAM, LPARAM)>>> handlers_;
    HBRUSH backgroundBrush_ = nullptr;
    bool closeRequested_ = false;
};
