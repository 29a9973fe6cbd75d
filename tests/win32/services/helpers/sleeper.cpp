// Test helper: waits a minute and exits with code 7, so a test can tell an
// ended process from one that ran out. With an argument it first creates a
// hidden top-level window with that title.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc > 1)
        CreateWindowExA(0, "STATIC", argv[1], WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                        GetModuleHandleA(nullptr), nullptr);
    Sleep(60000);
    return 7;
}
