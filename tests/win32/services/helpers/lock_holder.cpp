// Test helper: another instance that holds the job lock. It takes the lock
// in the folder given (without its last backslash, which would escape the
// closing quote) and makes the file "held" there; once the file "release"
// appears it lets go and makes "released". Then it stays until it is ended.
#include <windows.h>

#include <string>

#include "win32/job_lock.h"

namespace {

void makeFile(const std::string& path) {
    CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string folder = std::string(argv[1]) + "\\";
    JobLock lock([folder] { return folder; });
    if (!lock.acquire()) return 1;
    makeFile(folder + "held");
    while (GetFileAttributesA((folder + "release").c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
    lock.release();
    makeFile(folder + "released");
    Sleep(INFINITE);
    return 0;
}
