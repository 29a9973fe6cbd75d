#include "report_texts.h"

#include <vector>

namespace {

std::string entryReasonText(const EntryOutcome& entry, const RowName& nameOf) {
    switch (entry.reason) {
        case EntryReason::NotFound: return "找不到";
        case EntryReason::Locked: return "被其他程序占用，无法读取";
        case EntryReason::HeldForWriting: return "正被其他程序写入";
        case EntryReason::Changed: return "打包时被改动";
        case EntryReason::SameName:
            return entry.keeper >= 0 ? "与第 " + std::to_string(entry.keeper + 1) + " 行“" + nameOf(entry.keeper) + "”同名"
                                     : "与另一项同名";
        case EntryReason::NameEndsInDotOrSpace: return "名字以点或空格结尾，Windows 程序打不开";
        case EntryReason::NoUtf8Spelling: return "名字含有无法保存的字符";
        case EntryReason::NoName: return "没有可用的名字";
        case EntryReason::NoRights: return "没有读取权限";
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
    std::vector<std::string> lines{nameOf(entry.row) + "：" + entryReasonText(entry, nameOf)};
    for (const LeftOut& left : entry.leftOut) {
        EntryOutcome inner;
        inner.reason = left.reason;
        lines.push_back(indent + left.path + "：" + entryReasonText(inner, nameOf));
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

}  // namespace

std::string runningTipText() { return "按 Esc 键可停止打包"; }

std::string barTipText(const JobReport& report, const RowName& nameOf) {
    std::vector<std::string> lines;
    if (report.job != JobReason::None) lines.push_back(jobReasonText(report.job));
    std::size_t shown = 0;
    for (const EntryOutcome& entry : report.entries) {
        const std::vector<std::string> more = entryLines(entry, nameOf, "    ");
        if (lines.size() + more.size() > kBarTipLines && shown > 0) break;
        lines.insert(lines.end(), more.begin(), more.end());
        ++shown;
    }
    if (shown < report.entries.size())
        lines.push_back("还有 " + std::to_string(report.entries.size() - shown) + " 项未打包");
    return joined(lines);
}

std::string rowTipText(const JobReport& report, int row, const RowName& nameOf) {
    const EntryOutcome* entry = report.entryOf(row);
    if (!entry) return std::string();
    std::vector<std::string> lines = entryLines(*entry, nameOf, "    ");
    // The row's own name is beside the pointer already.
    lines.front() = entryReasonText(*entry, nameOf);
    return joined(lines);
}
