// Test helper, put in place of the command interpreter: writes how it was
// started (its whole command line, the show command, its current folder,
// whether it has a console window) into the file named by the environment
// variable PLOVEX_START_RECORD, one "key=value" per line. Put in place of
// the tar tool, it then exits with the status in PLOVEX_EXIT_STATUS.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
    char output[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("PLOVEX_START_RECORD", output, MAX_PATH)) return 2;
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    HWND console = GetConsoleWindow();
    const bool consoleShown = console && IsWindowVisible(console);
    // Written under another name and renamed, so a reader never sees half.
    const std::string partial = std::string(output) + ".part";
    FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) return 3;
    std::fprintf(out, "line=%s\nshow=%d\ncwd=%s\nconsole shown=%d", GetCommandLineA(), show, folder,
                 consoleShown ? 1 : 0);
    std::fclose(out);
    if (!MoveFileA(partial.c_str(), output)) return 4;
    char status[32] = "";
    if (!GetEnvironmentVariableA("PLOVEX_EXIT_STATUS", status, sizeof status)) return 0;
    // Exited as a crashed program would, negative statuses included.
    ExitProcess(static_cast<UINT>(std::strtoll(status, nullptr, 10)));
}
