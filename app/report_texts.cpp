#include "report_texts.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "../resources/resource_ids.h"
#include "../services/window_texts.h"

namespace {

// The table's text `id` with "%1", "%2" and so on replaced by `values`, in
// one pass: a value that holds "%2" itself stays as it is.
std::string filledIn(unsigned id, std::initializer_list<std::string> values) {
    const std::string pattern = windowText(id);
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        std::size_t which = values.size();
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9')
            which = static_cast<std::size_t>(pattern[i + 1] - '1');
        if (which < values.size()) {
            text += values.begin()[which];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// Where each character of a UTF-8 text starts, and how wide it is drawn.
struct Character {
    std::size_t start;
    std::size_t width;
};

std::vector<Character> charactersOf(const std::string& text) {
    std::vector<Character> characters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;
        // Latin, Greek, Cyrillic and the like take one width; what starts
        // from Hangul's jamo on (Chinese, Hangul, emoji, "…") takes two.
        const bool wide = byte >= 0xE1 && !(byte == 0xE1 && static_cast<unsigned char>(text[i + 1]) < 0x84);
        characters.push_back({i, wide ? 2u : 1u});
    }
    return characters;
}

std::size_t widthOf(const std::vector<Character>& characters, std::size_t from, std::size_t to) {
    std::size_t width = 0;
    for (std::size_t i = from; i < to; ++i) width += characters[i].width;
    return width;
}

// The text's length in UTF-16 units: a four-byte character takes two.
std::size_t utf16Length(const std::string& text) {
    std::size_t length = 0;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) length += byte >= 0xF0 ? 2 : 1;
    }
    return length;
}

const char kEllipsis[] = "\xE2\x80\xA6";
const std::size_t kEllipsisWidth = 2;

// The entry packed under the name, by its folder's name and its own: the
// two entries differ in their folders.
std::string keeperText(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '\\') --end;
    const std::size_t nameStart = path.rfind('\\', end == 0 ? 0 : end - 1);
    if (nameStart == std::string::npos || nameStart == 0) return shortenedName(path.substr(0, end), kNameWidth);
    const std::size_t folderStart = path.rfind('\\', nameStart - 1);
    const std::size_t from = folderStart == std::string::npos ? 0 : folderStart + 1;
    return shortenedName(path.substr(from, end - from), kNameWidth);
}

unsigned entryReasonId(EntryReason reason) {
    switch (reason) {
        case EntryReason::NotFound: return IDS_ENTRY_NOT_FOUND;
        case EntryReason::Locked: return IDS_ENTRY_LOCKED;
        case EntryReason::HeldForWriting: return IDS_ENTRY_HELD_FOR_WRITING;
        case EntryReason::Changed: return IDS_ENTRY_CHANGED;
        case EntryReason::SameName: return IDS_ENTRY_SAME_NAME;
        case EntryReason::NameEndsInDotOrSpace: return IDS_ENTRY_NAME_ENDS_IN_DOT_OR_SPACE;
        case EntryReason::NoUtf8Spelling: return IDS_ENTRY_NO_UTF8_SPELLING;
        case EntryReason::NoName: return IDS_ENTRY_NO_NAME;
        case EntryReason::NoRights: return IDS_ENTRY_NO_RIGHTS;
        case EntryReason::NetworkUnreachable: return IDS_ENTRY_NETWORK_UNREACHABLE;
        case EntryReason::DiskFull: return IDS_WORK_DISK_FULL;
        case EntryReason::WorkFolderUnwritable: return IDS_WORK_FOLDER_UNWRITABLE;
        case EntryReason::InWorkFolder: return IDS_ENTRY_IN_WORK_FOLDER;
        case EntryReason::PartLeftOut: return IDS_ENTRY_PART_LEFT_OUT;
        case EntryReason::Unreadable: break;
    }
    return IDS_ENTRY_UNREADABLE;
}

std::string entryReasonText(const EntryOutcome& entry) {
    if (entry.reason == EntryReason::SameName && !entry.keeperPath.empty())
        return filledIn(IDS_ENTRY_SAME_NAME_AS, {keeperText(entry.keeperPath)});
    return windowText(entryReasonId(entry.reason));
}

unsigned jobReasonId(JobReason reason) {
    switch (reason) {
        case JobReason::None: break;
        case JobReason::Stopped: return IDS_JOB_STOPPED;
        case JobReason::NoWorkFolder: return IDS_NO_WORK_FOLDER;
        case JobReason::WorkFolderUnwritable: return IDS_WORK_FOLDER_UNWRITABLE;
        case JobReason::WorkDiskFull: return IDS_WORK_DISK_FULL;
        case JobReason::WorkDiskTooSmall: return IDS_WORK_DISK_TOO_SMALL;
        case JobReason::WorkFileChanged: return IDS_WORK_FILE_CHANGED;
        case JobReason::DestinationInWorkFolder: return IDS_DESTINATION_IN_WORK_FOLDER;
        case JobReason::DestinationReadOnly: return IDS_DESTINATION_READ_ONLY;
        case JobReason::DestinationIsFolder: return IDS_DESTINATION_IS_FOLDER;
        case JobReason::DestinationNoRights: return IDS_DESTINATION_NO_RIGHTS;
        case JobReason::DestinationHeld: return IDS_DESTINATION_HELD;
        case JobReason::DestinationDiskFull: return IDS_DESTINATION_DISK_FULL;
        case JobReason::DestinationDiskTooSmall: return IDS_DESTINATION_DISK_TOO_SMALL;
        case JobReason::DestinationTooSmallForArchive: return IDS_DESTINATION_TOO_SMALL_FOR_ARCHIVE;
        case JobReason::DestinationUnwritable: return IDS_DESTINATION_UNWRITABLE;
        case JobReason::ToolNotStarted: return IDS_TOOL_NOT_STARTED;
        case JobReason::ToolFailed: return IDS_TOOL_FAILED;
        case JobReason::LockNotHad: return IDS_LOCK_NOT_HAD;
    }
    return 0;
}

std::string jobReasonText(JobReason reason) {
    return reason == JobReason::None ? std::string() : windowText(jobReasonId(reason));
}

// The entry's line, and for a folder packed in part a line for each path
// kept of what was left out.
std::vector<std::string> entryLines(const EntryOutcome& entry, const RowName& nameOf, const char* indent) {
    std::vector<std::string> lines{
        filledIn(IDS_ENTRY_LINE, {shortenedName(nameOf(entry.row), kNameWidth), entryReasonText(entry)})};
    for (const LeftOut& left : entry.leftOut) {
        EntryOutcome inner;
        inner.reason = left.reason;
        lines.push_back(indent +
                        filledIn(IDS_ENTRY_LINE, {shortenedName(left.path, kNameWidth), entryReasonText(inner)}));
    }
    if (entry.leftOutCount > entry.leftOut.size())
        lines.push_back(indent +
                        filledIn(IDS_MORE_LEFT_OUT, {std::to_string(entry.leftOutCount - entry.leftOut.size())}));
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
    return text;
}

// As the tooltip counts it, each line with its "\r\n".
std::size_t lengthOf(const std::vector<std::string>& lines) {
    std::size_t length = 0;
    for (const std::string& line : lines) length += utf16Length(line) + 2;
    return length;
}

}  // namespace

std::string shortenedName(const std::string& name, std::size_t width) {
    const std::vector<Character> characters = charactersOf(name);
    if (widthOf(characters, 0, characters.size()) <= width) return name;
    // The tail kept: the last name's extension where it takes a third of
    // the width at most, else as much of the end.
    const std::size_t tailWidth = width / 3;
    const std::size_t separator = name.find_last_of('\\');
    const std::size_t lastName = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = name.rfind('.');
    std::size_t tail = characters.size();
    if (dot != std::string::npos && dot > lastName) {
        std::size_t at = characters.size();
        while (at > 0 && characters[at - 1].start > dot) --at;
        if (at > 0 && widthOf(characters, at - 1, characters.size()) <= tailWidth) tail = at - 1;
    }
    if (tail == characters.size())
        while (tail > 0 && widthOf(characters, tail - 1, characters.size()) <= tailWidth) --tail;
    std::size_t room = width - kEllipsisWidth - widthOf(characters, tail, characters.size());
    std::size_t head = 0;
    while (head < tail && characters[head].width <= room) room -= characters[head++].width;
    const std::size_t tailStart = tail < characters.size() ? characters[tail].start : name.size();
    return name.substr(0, characters[head].start) + kEllipsis + name.substr(tailStart);
}

std::size_t tipLinesFor(int areaHeight, int lineHeight, int reserved) {
    if (lineHeight <= 0) return kBarTipLines;
    const int fit = (areaHeight / 2 - reserved) / lineHeight;
    return static_cast<std::size_t>(std::clamp(fit, 2, static_cast<int>(kBarTipLines)));
}

std::string runningTipText() { return windowText(IDS_RUNNING_TIP); }

std::string sessionBlockText() { return windowText(IDS_SESSION_BLOCK); }

std::string barTipText(const JobReport& report, const RowName& nameOf, std::size_t lines) {
    // Room kept for "还有 N 项未打包" while entries remain after one.
    const std::size_t countLength = 20;
    std::vector<std::string> shown;
    if (report.job != JobReason::None) shown.push_back(jobReasonText(report.job));
    std::size_t listed = 0;
    for (const EntryOutcome& entry : report.entries) {
        std::vector<std::string> more = entryLines(entry, nameOf, "    ");
        const bool last = listed + 1 == report.entries.size();
        auto fits = [&] {
            return shown.size() + more.size() + (last ? 0 : 1) <= lines &&
                   lengthOf(shown) + lengthOf(more) + (last ? 0 : countLength) <= kTipTextLimit;
        };
        // Where only a folder's own line fits, the paths it left out go.
        if (!fits()) more.resize(1);
        if (!fits()) break;
        shown.insert(shown.end(), more.begin(), more.end());
        ++listed;
    }
    if (listed < report.entries.size())
        shown.push_back(filledIn(IDS_MORE_NOT_PACKED, {std::to_string(report.entries.size() - listed)}));
    return joined(shown);
}

std::string rowTipText(const JobReport& report, int row, const RowName& nameOf, std::size_t lines) {
    const EntryOutcome* entry = report.entryOf(row);
    if (!entry) return std::string();
    std::vector<std::string> shown = entryLines(*entry, nameOf, "    ");
    // The row's own name is beside the pointer already.
    shown.front() = entryReasonText(*entry);
    if (shown.size() > lines) shown.resize(lines);
    return joined(shown);
}
