#pragma once
#include <string>

// The shell verb by number. None, and any number not listed, leaves the
// file's default action.
struct ShellVerb {
    enum : int { None = 0, Edit = 1, Explore = 2, Find = 3, Open = 4, Print = 5 };
};

// The window show command by number. Default, and any number outside 1 to
// 6, shows the window normally.
struct ShowMode {
    enum : int {
        Default = 0,
        Hide = 1,
        Normal = 2,
        Minimized = 3,
        Maximized = 4,
        NoActivate = 5,
        Minimize = 6,
    };
};

// The verb text for ShellExecuteA, or nullptr for the default action.
const char* verbTextOf(int verb);

// The SW_ show command for ShellExecuteA.
int showCommandOf(int showMode);

// Hands `file` to the shell and returns at once. An empty `parameters`
// passes none; an empty `folder` means the current folder.
void shellExecute(int verb, const std::string& file, const std::string& parameters = std::string(),
                  const std::string& folder = std::string(), int showMode = ShowMode::Default);
