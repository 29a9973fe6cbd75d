#include "shell_execute.h"

#include <windows.h>
#include <shellapi.h>

const char* verbTextOf(int verb) {
    switch (verb) {
        case ShellVerb::Edit: return "edit";
        case ShellVerb::Explore: return "explore";
        case ShellVerb::Find: return "find";
        case ShellVerb::Open: return "open";
        case ShellVerb::Print: return "print";
        default: return nullptr;
    }
}

int showCommandOf(int showMode) {
    switch (showMode) {
        case ShowMode::Hide: return SW_HIDE;
        case ShowMode::Normal: return SW_SHOWNORMAL;
        case ShowMode::Minimized: return SW_SHOWMINIMIZED;
        case ShowMode::Maximized: return SW_SHOWMAXIMIZED;
        case ShowMode::NoActivate: return SW_SHOWNA;
        case ShowMode::Minimize: return SW_MINIMIZE;
        default: return SW_SHOWNORMAL;
    }
}

void shellExecute(int verb, const std::string& file, const std::string& parameters,
                  const std::string& folder, int showMode) {
    ShellExecuteA(nullptr, verbTextOf(verb), file.c_str(),
                  parameters.empty() ? nullptr : parameters.c_str(), folder.c_str(),
                  showCommandOf(showMode));
}
