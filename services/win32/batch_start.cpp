#include "batch_start.h"

#include <windows.h>

#include "../utf8_text.h"
#include "wide_path.h"

namespace {

std::wstring environmentVariable(const wchar_t* name) {
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(name, &value[0], static_cast<DWORD>(value.size()));
        if (length == 0) return std::wstring();
        // Too small: the result is the size needed, terminating zero included.
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);
    }
}

bool isExistingFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string commandInterpreterPath() {
    const std::wstring fromEnvironment = environmentVariable(L"ComSpec");
    if (!fromEnvironment.empty()) return utf8Of(fromEnvironment);
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    return withTrailingBackslash(utf8Of(std::wstring(system, length))) + "cmd.exe";
}

std::string batchCommandLine(const std::string& interpreter, const std::string& script) {
    return "\"" + interpreter + "\" /d /v:off /s /c \"\"" + script + "\"\"";
}

void* startBatchHidden(const std::string& script, const std::string& folder) {
    if (!isExistingFile(script)) return nullptr;
    const std::string interpreter = commandInterpreterPath();
    if (interpreter.empty()) return nullptr;
    // Wide throughout: the user's temporary folder may hold characters the
    // ANSI code page has not.
    std::wstring commandLine = wideOf(batchCommandLine(interpreter, script));
    const std::wstring interpreterPath = wideOf(interpreter);
    const std::wstring currentFolder = wideOf(folder);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(interpreterPath.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, folder.empty() ? nullptr : currentFolder.c_str(), &startup, &started))
        return nullptr;
    CloseHandle(started.hThread);
    return started.hProcess;
}
