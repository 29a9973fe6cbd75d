#include <windows.h>

#include "main_window.h"
#include "process_start.h"

// Reads neither the command line nor the show state: every start shows the
// same window with an empty list.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything loads a DLL or reaches a drive.
    prepareProcess();
    // The members come into being here; leaving this scope by any path runs
    // shutDown.
    MainWindow mainWindow;
    mainWindow.takeModuleInstance();
    mainWindow.runMainWindow();
    mainWindow.shutDown();
    return 0;
}
