#include "batch_start.h"

#include <windows.h>

#include "ansi_path.h"

namespace {

std::string environmentVariable(const char* name) {
    std::string value(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableA(name, &value[0], static_cast<DWORD>(value.size()));
        if (length == 0) return std::string();
        // Too small: the result is the size needed, terminating zero included.
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);
    }
}

bool isExistingFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string commandInterpreterPath() {
    const std::string fromEnvironment = environmentVariable("ComSpec");
    if (!fromEnvironment.empty()) return fromEnvironment;
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    return withTrailingBackslash(std::string(system, length)) + "cmd.exe";
}

std::string batchCommandLine(const std::string& interpreter, const std::string& script) {
    return "\"" + interpreter + "\" /d /v:off /s /c \"\"" + script + "\"\"";
}

void* startBatchHidden(const std::string& script, const std::string& folder) {
    if (!isExistingFile(script)) return nullptr;
    const std::string interpreter = commandInterpreterPath();
    if (interpreter.empty()) return nullptr;
    std::string commandLine = batchCommandLine(interpreter, script);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(interpreter.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &started))
        return nullptr;
    CloseHandle(started.hThread);
    return started.hProcess;
}
