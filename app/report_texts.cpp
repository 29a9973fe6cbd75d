#include "report_texts.h"

#include <algorithm>
#include <vector>

namespace {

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

std::string entryReasonText(const EntryOutcome& entry) {
    switch (entry.reason) {
        case EntryReason::NotFound: return "找不到该文件";
        case EntryReason::Locked: return "被其他程序占用，无法读取";
        case EntryReason::HeldForWriting: return "正被其他程序写入";
        case EntryReason::Changed: return "打包时被改动";
        case EntryReason::SameName:
            return entry.keeperPath.empty() ? "与另一项同名"
                                            : "与“" + keeperText(entry.keeperPath) + "”同名，已打包那一个";
        case EntryReason::NameEndsInDotOrSpace: return "名字以点或空格结尾，Windows 程序打不开";
        case EntryReason::NoUtf8Spelling: return "名字含有无法保存的字符";
        case EntryReason::NoName: return "没有可用的名字";
        case EntryReason::NoRights: return "没有读取权限，或文件正在被删除";
        case EntryReason::NetworkUnreachable: return "无法连接文件所在的网络位置";
        case EntryReason::DiskFull: return "临时文件夹所在的磁盘已满";
        case EntryReason::WorkFolderUnwritable: return "无法写入临时文件夹";
        case EntryReason::InWorkFolder: return "位于打包用的临时文件夹中";
        case EntryReason::PartLeftOut: return "其中有些项未打包";
        case EntryReason::Unreadable: break;
    }
    return "无法读取";
}

std::string jobReasonText(JobReason reason) {
    switch (reason) {
        case JobReason::None: return std::string();
        case JobReason::Stopped: return "打包已停止";
        case JobReason::NoWorkFolder: return "找不到临时文件夹";
        case JobReason::WorkFolderUnwritable: return "无法写入临时文件夹";
        case JobReason::WorkDiskFull: return "临时文件夹所在的磁盘已满";
        case JobReason::WorkDiskTooSmall: return "临时文件夹所在的磁盘空间不够";
        case JobReason::WorkFileChanged: return "打包用的文件被其他程序改动或占用";
        case JobReason::DestinationInWorkFolder: return "保存位置在打包用的临时文件夹中";
        case JobReason::DestinationReadOnly: return "保存位置的文件是只读的";
        case JobReason::DestinationIsFolder: return "保存位置有同名的文件夹";
        case JobReason::DestinationNoRights: return "保存位置不让写入：没有权限，或文件正被其他程序使用";
        case JobReason::DestinationHeld: return "保存位置的文件正被其他程序使用";
        case JobReason::DestinationDiskFull: return "保存位置所在的磁盘已满";
        case JobReason::DestinationDiskTooSmall: return "保存位置所在的磁盘空间不够";
        case JobReason::DestinationTooSmallForArchive: return "保存位置的磁盘格式存不下这么大的文件";
        case JobReason::DestinationUnwritable: return "无法写入保存位置";
        case JobReason::ToolNotStarted: return "打包工具无法启动";
        case JobReason::ToolFailed: return "打包工具出错退出";
        case JobReason::LockNotHad: return "无法等待另一个窗口的打包结束";
    }
    return std::string();
}

// The entry's line, and for a folder packed in part a line for each path
// kept of what was left out.
std::vector<std::string> entryLines(const EntryOutcome& entry, const RowName& nameOf, const char* indent) {
    std::vector<std::string> lines{shortenedName(nameOf(entry.row), kNameWidth) + "：" + entryReasonText(entry)};
    for (const LeftOut& left : entry.leftOut) {
        EntryOutcome inner;
        inner.reason = left.reason;
        lines.push_back(indent + shortenedName(left.path, kNameWidth) + "：" + entryReasonText(inner));
    }
    if (entry.leftOutCount > entry.leftOut.size())
        lines.push_back(indent + std::string("还有 ") + std::to_string(entry.leftOutCount - entry.leftOut.size()) +
                        " 项");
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

std::string runningTipText() { return "按 Esc 键可停止打包"; }

std::string sessionBlockText() { return "正在打包，按 Esc 键可停止"; }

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
        shown.push_back("还有 " + std::to_string(report.entries.size() - listed) + " 项未打包");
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
