#pragma once
/* What the probe and its hook DLL share to read the program's icons. */
#define PROBE_ICON_QUERY_MESSAGE L"PlovexProbeQueryIcons"
#define PROBE_ICON_ANSWER_MAPPING L"PlovexProbeIconAnswer"
#define PROBE_ICON_HOOK_PROC "probeIconHook"

struct ProbeIconAnswer {
    unsigned long long smallIcon;
    unsigned long long bigIcon;
    int answered;
};
