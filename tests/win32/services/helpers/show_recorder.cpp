// Test helper: writes the show command it was started with and its current
// folder, as "show=N cwd=PATH", into the file named by its first argument,
// or without one into its own path with ".txt" appended.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string output;
    if (argc > 1) {
        output = argv[1];
    } else {
        char self[MAX_PATH];
        output.assign(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
        output += ".txt";
    }
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    // Written under another name and renamed, so a reader never sees half.
    const std::string partial = output + ".part";
    FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) return 3;
    std::fprintf(out, "show=%d cwd=%s", show, folder);
    std::fclose(out);
    return MoveFileA(partial.c_str(), output.c_str()) ? 0 : 4;
}
