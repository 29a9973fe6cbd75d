/* probe_icon_hook: asked from inside the program's process, because Wine
 * does not answer WM_GETICON sent from another process. The probe installs
 * this hook on the program's window thread and sends it a registered query
 * message; the hook then reads the window's icons in-process and leaves the
 * answer in a named shared memory block that the probe created. */
#include <windows.h>

#include "probe_icon_hook.h"

__declspec(dllexport) LRESULT CALLBACK probeIconHook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HC_ACTION) {
        const CWPSTRUCT *call = (const CWPSTRUCT *)lp;
        if (call->message == RegisterWindowMessageW(PROBE_ICON_QUERY_MESSAGE)) {
            HANDLE map = OpenFileMappingW(FILE_MAP_WRITE, FALSE, PROBE_ICON_ANSWER_MAPPING);
            if (map) {
                struct ProbeIconAnswer *answer =
                    (struct ProbeIconAnswer *)MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, sizeof *answer);
                if (answer) {
                    answer->smallIcon = (unsigned long long)SendMessageW(call->hwnd, WM_GETICON, ICON_SMALL, 0);
                    answer->bigIcon = (unsigned long long)SendMessageW(call->hwnd, WM_GETICON, ICON_BIG, 0);
                    answer->answered = 1;
                    UnmapViewOfFile(answer);
                }
                CloseHandle(map);
            }
        }
    }
    return CallNextHookEx(NULL, code, wp, lp);
}
