// Test helper: another program of the same user, trying to change a file
// of the work folder. Tries in turn to open it for writing, to delete it,
// to rename it away and back, and to put the file `replacement` in its
// place; the exit status has one bit set for each that succeeded (0: all
// were refused).
//   plovex_replacer TARGET REPLACEMENT
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    const std::string target = argv[1];
    const std::string replacement = argv[2];
    int done = 0;
    HANDLE writer = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (writer != INVALID_HANDLE_VALUE) {
        done |= 1;
        CloseHandle(writer);
    }
    const std::string away = target + ".away";
    if (MoveFileExA(target.c_str(), away.c_str(), 0)) {
        done |= 2;
        MoveFileExA(away.c_str(), target.c_str(), 0);
    }
    // A copy, so that the replacement is there for the next try as well.
    const std::string copy = replacement + ".copy";
    CopyFileA(replacement.c_str(), copy.c_str(), FALSE);
    if (MoveFileExA(copy.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) done |= 4;
    DeleteFileA(copy.c_str());
    if (DeleteFileA(target.c_str())) done |= 8;
    return done;
}
