// probe: looks at and pokes the program's window from another process in
// the same Wine prefix, for the end-to-end driver. Every answer is one line
// of JSON on stdout; every wait is bounded. Exit status 0 on success, 1 when
// a wait timed out or the window is missing, 2 on a usage error.
//
//   probe [--hwnd 0xH] COMMAND ARGS...
//     list                      the program's main windows
//     wait-window MS [COUNT]    until COUNT (1) visible main windows exist
//     state                     everything the driver checks
//     wait-rows N MS            until the list box holds N rows
//     watch-rows N MS POLL_MS   says it watches, then asks the row count every
//                               POLL_MS until it is N: how many answers, the
//                               slowest and when the count first moved
//     wait-packing MS           until the job is past staging (bar at 50 or
//                               more, buttons disabled): the tool is running
//     click ID                  posts BM_CLICK to button ID
//     select ROW                selects a list box row, as a click would
//     key escape|enter|space    posts the key to the focused control
//     close                     posts WM_CLOSE to the main window
//     taskbar-created           posts the taskbar's notice that the window's
//                               button exists, as Windows' taskbar does
//     end-session query|end|logoff [WHEN_PATH]
//                               asks whether the session may end, or says
//                               that it ends, or both, as a log-off does,
//                               once WHEN_PATH exists if given; the answer
//                               and how long the window took
//     dialog MS                 waits for the save dialog and describes it
//     save PATH MS [TRACK_MS [QUIET_POLL_MS [ANSWER_POLL_MS [MARK_PATH]]]]
//                               types PATH into the save dialog and confirms;
//                               then follows the job for up to TRACK_MS,
//                               and says when MARK_PATH came to exist
//     cancel MS                 waits for the save dialog and cancels it
//     track MS                  follows a job until the buttons come back
//     ask MS ANSWER_POLL_MS UNTIL_PATH
//                               asks an idle window as `save` asks a job's,
//                               until UNTIL_PATH exists (says when it begins):
//                               the same load beside a tool run without it
//     wait-gone MS              until the main window no longer exists
//     tip MS                    until one of the program's tooltips shows,
//                               and its text, its rectangle and the screen's size
//     tempdir                   the temporary folder of this prefix
//     stat PATH                 a file's attributes, creation and last-write
//                               times and size, as Windows tells them
//     clip-files [--cut] PATH...  puts a file list on the clipboard, as
//                               Explorer's Copy (or Cut) does
//     clip-text TEXT            puts text on the clipboard
//     clip-files-from LIST [--cut]  the same for the paths in the file LIST,
//                               one UTF-8 line each (too many for a command
//                               line); says only how many
//     clip-hold MS              opens the clipboard, says so, and keeps it
//                               open for MS (another program busy with it)
//     clip-empty                empties the clipboard
//     clip-show                 the clipboard's formats and file list
//     hold PATH MS [read|reader [AFTER_PATH]]
//                               opens PATH allowing no sharing, says so, and
//                               keeps it open for MS (another program's lock);
//                               with "read", opens it for writing and lets
//                               others read it only (a program writing it);
//                               with "reader", opens it to read, letting
//                               others read and write but not delete (as
//                               fopen does), once AFTER_PATH exists if given
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "probe_clipboard.h"
#include "probe_json.h"
#include "probe_save_dialog.h"
#include "probe_server_watch.h"
#include "probe_window.h"

namespace {

const DWORD kPollMs = 20;
// Sampling a running job: fine enough to see each progress step.
const DWORD kTrackPollMs = 5;
const DWORD kEndPollMs = 10;

int usage()
{
    printLine("{\"error\":\"usage\"}");
    return 2;
}

int fail(const std::string& why)
{
    printLine("{\"error\":" + jsonString(why) + "}");
    return 1;
}

// Calls `ready` every poll interval until it is true or `ms` have passed.
template <typename Ready>
bool waitFor(DWORD ms, Ready ready)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (ready()) return true;
        if (GetTickCount() - start >= ms) return false;
        Sleep(kPollMs);
    }
}

std::string windowListJson(const std::vector<HWND>& windows)
{
    std::string list = "[";
    for (size_t i = 0; i < windows.size(); ++i) {
        DWORD pid = 0;
        GetWindowThreadProcessId(windows[i], &pid);
        JsonObject o;
        o.addHex("hwnd", (unsigned long long)(ULONG_PTR)windows[i])
            .add("pid", (long long)pid)
            .add("visible", IsWindowVisible(windows[i]) ? 1 : 0);
        list += (i ? "," : "") + o.str();
    }
    return list + "]";
}

size_t visibleCount(const std::vector<HWND>& windows)
{
    size_t n = 0;
    for (HWND w : windows) n += IsWindowVisible(w) ? 1 : 0;
    return n;
}

struct AnswerTime {
    DWORD sent;
    DWORD took;
};

// How the window answered while a job was followed: the slowest answer as
// measured, and the slowest less the time Wine's server answered no program.
std::string answersJson(const std::vector<AnswerTime>& answers, long long unanswered, DWORD start,
                        const ServerWatch& server)
{
    DWORD slowest = 0, slowestAt = 0, slowestOwn = 0, slowestOwnAt = 0;
    long long over250 = 0;
    for (const AnswerTime& a : answers) {
        if (a.took > slowest) {
            slowest = a.took;
            slowestAt = a.sent - start;
        }
        if (a.took > 250) ++over250;
        DWORD stalled = server.stalledWithin(a.sent, a.sent + a.took);
        DWORD own = stalled < a.took ? a.took - stalled : 0;
        if (own > slowestOwn) {
            slowestOwn = own;
            slowestOwnAt = a.sent - start;
        }
    }
    JsonObject o;
    o.add("asked", (long long)answers.size()).add("unanswered", unanswered).add("slowest_ms", (long long)slowest)
        .add("slowest_asked_at_ms", (long long)slowestAt)
        .add("over_250_ms", over250)
        .add("slowest_own_ms", (long long)slowestOwn)
        .add("slowest_own_asked_at_ms", (long long)slowestOwnAt)
        .add("longest_server_stall_ms", (long long)server.longestStall());
    return o.str();
}

// Follows a packing job: records each change of [progress, buttons, bar
// colour, ms since tracking began] until the buttons, once seen disabled,
// are enabled again, or the window is gone, or time runs out. The buttons are
// read first: the job sets its last progress before it enables them, so the
// sample that sees them back also sees the final progress. With a
// `quietPollMs` only the buttons are watched, which needs no message to the
// program (for timing it undisturbed); progress and colour are read at the end.
// With an `answerPollMs` the progress is asked every that many ms (one sent
// message, no colour), and how long each answer took is recorded: whether
// the window keeps answering throughout the job, both as measured and less
// the time Wine's server answered no program (see ServerWatch). With an
// `until` path, following also ends once that file exists. With a `mark`
// path, the first look that finds it there is recorded (the driver makes it
// as it presses a key).
std::string trackJob(HWND main, DWORD ms, DWORD quietPollMs = 0, DWORD answerPollMs = 0,
                     const std::wstring& until = std::wstring(), const std::wstring& mark = std::wstring())
{
    DWORD start = GetTickCount();
    std::string states = "[";
    int lastPos = -2, lastButtons = -2;
    unsigned long lastColour = 0;
    bool seenDisabled = false, completed = false, gone = false;
    long long unanswered = 0;
    DWORD nextAsk = start, ended = start;
    const HWND startButton = GetDlgItem(main, kStartPacking);
    std::vector<AnswerTime> answerTimes;
    long long markedAt = -1;
    auto lookForMark = [&] {
        if (!mark.empty() && markedAt < 0 && GetFileAttributesW(mark.c_str()) != INVALID_FILE_ATTRIBUTES)
            markedAt = (long long)(GetTickCount() - start);
    };
    std::unique_ptr<ServerWatch> server;
    if (answerPollMs) server.reset(new ServerWatch);
    for (;;) {
        if (!IsWindow(main)) {
            gone = true;
            break;
        }
        lookForMark();
        int buttons = enabledButtons(main);
        const bool done = seenDisabled && buttons == 7;
        if (done) ended = GetTickCount();
        bool quiet = quietPollMs && !done;
        int pos = quiet ? lastPos : -1;
        unsigned long colour = quiet ? lastColour : 0;
        if (answerPollMs && !done && (LONG)(GetTickCount() - nextAsk) < 0) {
            // Woken early by the start button: nothing is asked before its time.
            pos = lastPos;
            colour = lastColour;
        } else if (answerPollMs && !done) {
            DWORD sent = GetTickCount();
            LRESULT answer = 0;
            bool answered = sendWithTimeout(GetDlgItem(main, kProgressBar), PBM_GETPOS, 0, 0, &answer);
            answerTimes.push_back({sent, GetTickCount() - sent});
            if (!answered) ++unanswered;
            pos = answered ? (int)answer : lastPos;
            colour = lastColour;
            nextAsk = sent + answerPollMs;
        } else if (!quiet) {
            pos = progressPosition(main);
            colour = progressBarColour(main);
        }
        if (pos != lastPos || buttons != lastButtons || colour != lastColour) {
            char entry[80];
            snprintf(entry, sizeof entry, "%s[%d,%d,\"0x%lx\",%lu]", states.size() > 1 ? "," : "", pos, buttons,
                     colour, (unsigned long)(GetTickCount() - start));
            states += entry;
            lastPos = pos;
            lastButtons = buttons;
            lastColour = colour;
        }
        if (buttons != 7) seenDisabled = true;
        if (done) {
            completed = true;
            break;
        }
        ended = GetTickCount();
        if (ended - start >= ms) break;
        if (!until.empty() && GetFileAttributesW(until.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        if (answerPollMs) {
            // Until the next question only the start button is looked at,
            // which the job enables last: the end is timed to kEndPollMs,
            // not to the questions' pace. Looked at on an idle window too,
            // so that a run beside one bears the same load as a job.
            for (;;) {
                LONG left = (LONG)(nextAsk - GetTickCount());
                if (left <= 0) break;
                Sleep(left < (LONG)kEndPollMs ? (DWORD)left : kEndPollMs);
                lookForMark();
                const bool enabled = IsWindowEnabled(startButton) != 0;
                if (seenDisabled && enabled) break;
            }
        } else {
            Sleep(quietPollMs ? quietPollMs : kTrackPollMs);
        }
    }
    JsonObject o;
    if (answerPollMs) {
        server->stop();
        o.addRaw("answers", answersJson(answerTimes, unanswered, start, *server));
    }
    o.add("completed", completed ? 1 : 0)
        .add("seen_disabled", seenDisabled ? 1 : 0)
        .add("gone", gone ? 1 : 0)
        .add("elapsed_ms", (long long)(ended - start))
        .add("marked_at_ms", markedAt)
        .addRaw("states", states + "]");
    return o.str();
}

struct TipSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK matchTip(HWND hwnd, LPARAM lp)
{
    auto* search = reinterpret_cast<TipSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid || !IsWindowVisible(hwnd) || className(hwnd) != L"tooltips_class32") return TRUE;
    search->found = hwnd;
    return FALSE;
}

// A visible tooltip window of the program's process, or nullptr.
HWND shownTooltip(HWND main)
{
    TipSearch search = {0, nullptr};
    GetWindowThreadProcessId(main, &search.pid);
    EnumWindows(matchTip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void postKey(HWND target, WPARAM vk)
{
    UINT scan = MapVirtualKeyW((UINT)vk, MAPVK_VK_TO_VSC);
    LPARAM down = 1 | (LPARAM)(scan << 16);
    LPARAM up = down | (LPARAM)0xC0000000;
    PostMessageW(target, WM_KEYDOWN, vk, down);
    PostMessageW(target, WM_KEYUP, vk, up);
}

}  // namespace

int main()
{
    _setmode(_fileno(stdout), _O_BINARY);
    int argc = 0;
    LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(utf8FromWide(wargv[i]));
    LocalFree(wargv);

    HWND chosen = nullptr;
    size_t a = 0;
    if (args.size() >= 2 && args[0] == "--hwnd") {
        chosen = reinterpret_cast<HWND>((ULONG_PTR)strtoull(args[1].c_str(), nullptr, 0));
        a = 2;
    }
    if (a >= args.size()) return usage();
    const std::string command = args[a];
    auto arg = [&](size_t i) -> std::string { return a + 1 + i < args.size() ? args[a + 1 + i] : std::string(); };
    auto number = [&](size_t i) -> long { return strtol(arg(i).c_str(), nullptr, 0); };

    if (command == "list") {
        printLine(windowListJson(findMainWindows()));
        return 0;
    }
    if (command == "wait-window") {
        size_t want = arg(1).empty() ? 1 : (size_t)number(1);
        bool ok = waitFor((DWORD)number(0), [&] { return visibleCount(findMainWindows()) >= want; });
        printLine(windowListJson(findMainWindows()));
        return ok ? 0 : 1;
    }
    if (command == "hold") {
        const bool writer = arg(2) == "read";
        const bool reader = arg(2) == "reader";
        // A reader joins once the job has staged the file (its staged name exists).
        if (reader && !arg(3).empty() && !waitFor((DWORD)number(1), [&] {
                return GetFileAttributesW(wideFromUtf8(arg(3)).c_str()) != INVALID_FILE_ATTRIBUTES;
            }))
            return fail("the file to wait for did not appear");
        const DWORD sharing = writer ? FILE_SHARE_READ : reader ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
        HANDLE file = CreateFileW(wideFromUtf8(arg(0)).c_str(), writer ? GENERIC_WRITE : GENERIC_READ, sharing,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return fail("cannot open the file");
        printLine("{\"held\":1}");
        Sleep((DWORD)number(1));
        CloseHandle(file);
        return 0;
    }
    if (command == "stat") {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(wideFromUtf8(arg(0)).c_str(), GetFileExInfoStandard, &data))
            return fail("no such file");
        auto time = [](const FILETIME& t) {
            return (long long)(((unsigned long long)t.dwHighDateTime << 32) | t.dwLowDateTime);
        };
        JsonObject o;
        o.add("attributes", (long long)data.dwFileAttributes)
            .add("created", time(data.ftCreationTime))
            .add("written", time(data.ftLastWriteTime))
            .add("size", (long long)(((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow));
        printLine(o.str());
        return 0;
    }
    if (command == "clip-files" || command == "clip-text") {
        std::vector<std::wstring> texts;
        bool cut = false;
        for (size_t i = a + 1; i < args.size(); ++i) {
            if (args[i] == "--cut") cut = true;
            else texts.push_back(wideFromUtf8(args[i]));
        }
        const bool put = command == "clip-files" ? putFilesOnClipboard(texts, cut)
                                                 : !texts.empty() && putTextOnClipboard(texts[0]);
        if (!put) return fail("could not fill the clipboard");
        printLine(clipboardJson());
        return 0;
    }
    if (command == "clip-files-from") {
        FILE* list = _wfopen(wideFromUtf8(arg(0)).c_str(), L"rb");
        if (!list) return fail("cannot read the list");
        std::string text;
        char chunk[65536];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, list)) > 0;) text.append(chunk, n);
        fclose(list);
        std::vector<std::wstring> paths;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) paths.push_back(wideFromUtf8(text.substr(start, end - start)));
            start = end + 1;
        }
        if (!putFilesOnClipboard(paths, arg(1) == "--cut")) return fail("could not fill the clipboard");
        printLine(JsonObject().add("put", (long long)paths.size()).str());
        return 0;
    }
    if (command == "clip-hold") {
        // Opened for a window, as a program opens it.
        HWND holder = CreateWindowW(L"STATIC", L"holder", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        if (!holder || !OpenClipboard(holder)) return fail("cannot open the clipboard");
        printLine("{\"held\":1}");
        Sleep((DWORD)number(0));
        CloseClipboard();
        DestroyWindow(holder);
        return 0;
    }
    if (command == "clip-empty") {
        if (!emptyClipboard()) return fail("could not empty the clipboard");
        printLine(clipboardJson());
        return 0;
    }
    if (command == "clip-show") {
        printLine(clipboardJson());
        return 0;
    }
    if (command == "tempdir") {
        wchar_t path[MAX_PATH + 1] = L"";
        GetTempPathW(MAX_PATH + 1, path);
        printLine(JsonObject().addText("temp", path).str());
        return 0;
    }

    HWND main = chosen;
    if (!main) {
        std::vector<HWND> windows = findMainWindows();
        if (!windows.empty()) main = windows.front();
    }
    if (!main || !IsWindow(main)) {
        if (command == "wait-gone") {
            printLine("{\"gone\":1}");
            return 0;
        }
        return fail("main window not found");
    }

    if (command == "state") {
        printLine(mainWindowStateJson(main));
        return 0;
    }
    if (command == "wait-rows") {
        size_t want = (size_t)number(0);
        HWND listBox = GetDlgItem(main, kListBox);
        bool ok = waitFor((DWORD)number(1), [&] {
            LRESULT n = -1;
            return sendWithTimeout(listBox, LB_GETCOUNT, 0, 0, &n) && (size_t)n == want;
        });
        printLine(mainWindowStateJson(main));
        return ok ? 0 : 1;
    }
    if (command == "watch-rows") {
        const size_t want = (size_t)number(0);
        const DWORD ms = (DWORD)number(1), poll = (DWORD)number(2);
        HWND listBox = GetDlgItem(main, kListBox);
        LRESULT first = -1;
        sendWithTimeout(listBox, LB_GETCOUNT, 0, 0, &first);
        printLine("{\"watching\":1}");
        const DWORD start = GetTickCount();
        DWORD slowest = 0, movedAt = 0;
        long long asked = 0, unanswered = 0;
        LRESULT n = first;
        bool moved = false;
        while ((size_t)n != want && GetTickCount() - start < ms) {
            Sleep(poll);
            const DWORD sent = GetTickCount();
            LRESULT now = -1;
            const bool answered = sendWithTimeout(listBox, LB_GETCOUNT, 0, 0, &now);
            const DWORD took = GetTickCount() - sent;
            ++asked;
            if (!answered) ++unanswered;
            if (took > slowest) slowest = took;
            if (answered) n = now;
            if (!moved && answered && now != first) {
                moved = true;
                movedAt = sent - start;
            }
        }
        printLine(JsonObject().add("rows", (long long)n).add("asked", asked).add("unanswered", unanswered)
                      .add("slowest_ms", (long long)slowest).add("moved_at_ms", (long long)movedAt)
                      .add("watched_ms", (long long)(GetTickCount() - start)).str());
        return (size_t)n == want ? 0 : 1;
    }
    if (command == "wait-packing") {
        // Asked from here every few ms: the tool may pack for under a second,
        // shorter than a probe takes to start under a busy server.
        bool ok = waitFor((DWORD)number(0), [&] { return enabledButtons(main) == 0 && progressPosition(main) >= 50; });
        printLine(mainWindowStateJson(main));
        return ok ? 0 : 1;
    }
    if (command == "click") {
        HWND button = GetDlgItem(main, (int)number(0));
        if (!button) return fail("no such control");
        // Posted: a sent click on the pack button would block in the save dialog.
        PostMessageW(button, BM_CLICK, 0, 0);
        printLine("{\"posted\":1}");
        return 0;
    }
    if (command == "select") {
        HWND listBox = GetDlgItem(main, kListBox);
        LRESULT r = LB_ERR;
        sendWithTimeout(listBox, LB_SETCURSEL, (WPARAM)number(0), 0, &r);
        // A user's click also tells the window that the selection changed.
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(kListBox, LBN_SELCHANGE), reinterpret_cast<LPARAM>(listBox));
        printLine(JsonObject().add("result", (long long)r).str());
        return r == LB_ERR ? 1 : 0;
    }
    if (command == "key") {
        WPARAM vk = arg(0) == "escape" ? VK_ESCAPE : arg(0) == "enter" ? VK_RETURN : arg(0) == "space" ? VK_SPACE : 0;
        if (!vk) return usage();
        GUITHREADINFO gui = {};
        gui.cbSize = sizeof gui;
        HWND target = main;
        if (GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &gui) && gui.hwndFocus) target = gui.hwndFocus;
        postKey(target, vk);
        printLine(JsonObject().add("focus_id", target == main ? 0 : GetDlgCtrlID(target)).str());
        return 0;
    }
    if (command == "end-session") {
        // As the system asks at a log-off: may the session end ("query"),
        // then that it ends all the same ("end"), or both, one right after
        // the other ("logoff"). Each waits for the window's answer, as the
        // system does before the session goes on.
        const std::string what = arg(0);
        if (what != "query" && what != "end" && what != "logoff") return usage();
        // Started ahead and told what to wait for: a probe takes longer to
        // start than a copy onto a fast volume takes to end.
        const std::wstring when = wideFromUtf8(arg(1));
        if (!when.empty()) {
            const ULONGLONG giveUp = GetTickCount64() + 120000;
            while (GetFileAttributesW(when.c_str()) == INVALID_FILE_ATTRIBUTES) {
                if (GetTickCount64() > giveUp) {
                    printLine("{\"error\":\"WHEN_PATH never came to exist\"}");
                    return 1;
                }
                Sleep(2);
            }
        }
        auto send = [&](UINT message, WPARAM wParam, DWORD_PTR& answer, long long& ms) {
            const ULONGLONG started = GetTickCount64();
            const BOOL sent =
                SendMessageTimeoutW(main, message, wParam, ENDSESSION_LOGOFF, SMTO_BLOCK, 30000, &answer);
            ms = (long long)(GetTickCount64() - started);
            return sent != 0;
        };
        DWORD_PTR queried = 0, ended = 0;
        long long queryMs = 0, endMs = 0;
        bool sent = true;
        if (what != "end") sent = send(WM_QUERYENDSESSION, 0, queried, queryMs);
        if (sent && what != "query") sent = send(WM_ENDSESSION, TRUE, ended, endMs);
        printLine(JsonObject()
                      .add("sent", sent ? 1LL : 0LL)
                      .add("answer", (long long)queried)
                      .add("query_ms", queryMs)
                      .add("end_ms", endMs)
                      .str());
        return sent ? 0 : 1;
    }
    if (command == "taskbar-created") {
        PostMessageW(main, RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
        printLine("{\"posted\":1}");
        return 0;
    }
    if (command == "close") {
        PostMessageW(main, WM_CLOSE, 0, 0);
        printLine("{\"posted\":1}");
        return 0;
    }
    if (command == "dialog" || command == "save" || command == "cancel") {
        HWND dialog = nullptr;
        DWORD wait = (DWORD)number(command == "save" ? 1 : 0);
        if (!waitFor(wait, [&] { return (dialog = findSaveDialog(main)) != nullptr; }))
            return fail("save dialog not found");
        std::string described = saveDialogJson(dialog);
        if (command == "dialog") {
            printLine(described);
            return 0;
        }
        if (command == "save") {
            if (!confirmSaveDialog(dialog, wideFromUtf8(arg(0)))) return fail("could not fill the save dialog");
        } else {
            cancelSaveDialog(dialog);
        }
        bool closed = waitFor(wait, [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
        JsonObject o;
        o.addRaw("dialog", described).add("closed", closed ? 1 : 0);
        DWORD trackMs = command == "save" ? (DWORD)number(2) : 0;
        if (closed && trackMs)
            o.addRaw("track", trackJob(main, trackMs, (DWORD)number(3), (DWORD)number(4), std::wstring(),
                                       wideFromUtf8(arg(5))));
        printLine(o.str());
        return closed ? 0 : 1;
    }
    if (command == "track") {
        printLine(trackJob(main, (DWORD)number(0)));
        return 0;
    }
    if (command == "ask") {
        printLine("{\"asking\":1}");
        printLine(trackJob(main, (DWORD)number(0), 0, (DWORD)number(1), wideFromUtf8(arg(2))));
        return 0;
    }
    if (command == "tip") {
        HWND tip = nullptr;
        bool ok = waitFor((DWORD)number(0), [&] { return (tip = shownTooltip(main)) != nullptr; });
        if (!ok) return fail("no tooltip shown");
        // Asked of the tooltip itself: it answers with the text it shows.
        std::wstring text(4096, L'\0');
        DWORD_PTR got = 0;
        if (!SendMessageTimeoutW(tip, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG,
                                 2000, &got))
            return fail("the tooltip did not answer");
        text.resize(got);
        // Where it shows, against the screen it must lie on.
        RECT rect = {};
        GetWindowRect(tip, &rect);
        char where[128];
        snprintf(where, sizeof where, "[%ld,%ld,%ld,%ld]", rect.left, rect.top, rect.right, rect.bottom);
        char screen[64];
        snprintf(screen, sizeof screen, "[%d,%d]", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        printLine(JsonObject().addText("tip", text).addRaw("rect", where).addRaw("screen", screen).str());
        return 0;
    }
    if (command == "wait-gone") {
        bool ok = waitFor((DWORD)number(0), [&] { return !IsWindow(main); });
        printLine(JsonObject().add("gone", ok ? 1 : 0).str());
        return ok ? 0 : 1;
    }
    return usage();
}
