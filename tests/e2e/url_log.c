/* url_log: stands in for the web browser in the test prefix. Registered as
 * the "open" command of http and https, it appends each address it is given
 * to a log file, one UTF-8 line per opening, so a test can count openings.
 *
 *   url_log.exe LOGFILE URL
 */
#include <windows.h>
#include <shellapi.h>

static int appendLine(const wchar_t *logFile, const wchar_t *text)
{
    char line[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, line, (int)sizeof line - 1, NULL, NULL);
    if (n <= 0) return 0;
    line[n - 1] = '\n';
    /* Two quick clicks start two of us at once: wait for the other's write. */
    for (int attempt = 0; attempt < 100; ++attempt) {
        HANDLE f = CreateFileW(logFile, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            BOOL ok = WriteFile(f, line, (DWORD)n, &written, NULL);
            CloseHandle(f);
            return ok && written == (DWORD)n;
        }
        Sleep(20);
    }
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int ok = argv && argc >= 3 && appendLine(argv[1], argv[2]);
    if (argv) LocalFree(argv);
    return ok ? 0 : 1;
}
