#include "job_progress.h"

namespace {

const unsigned long long kBlock = 512;
const unsigned long long kRecordBlocks = 20;

// `from` plus the share `part` of `whole` of the way to `to`, short of `to`.
int between(int from, int to, unsigned long long part, unsigned long long whole) {
    if (whole == 0) return from;
    const double share = part >= whole ? 1.0 : static_cast<double>(part) / static_cast<double>(whole);
    const int position = from + static_cast<int>(share * (to - from));
    return position < to ? position : to - 1;
}

}  // namespace


void JobProgress::staging(unsigned long long stagedBytes, unsigned long long totalBytes) {
    show(between(kStarted, kStaged, stagedBytes, totalBytes));
}

void JobProgress::packing(unsigned long long archiveBytes, unsigned long long expectedBytes) {
    show(between(kStaged, kPacked, archiveBytes, expectedBytes));
}

void JobProgress::moving(unsigned long long copiedBytes, unsigned long long archiveBytes) {
    show(between(kPacked, kMoved, copiedBytes, archiveBytes));
}

void JobProgress::reach(int milestone) { show(milestone); }

void JobProgress::show(int position) {
    if (position <= shown_) return;
    shown_ = position;
    view_.setProgress(position);
}

void ArchiveSize::addFile(unsigned long long size) { blocks_ += 1 + (size + kBlock - 1) / kBlock; }

void ArchiveSize::addFolder() { blocks_ += 1; }

ArchiveSize& ArchiveSize::operator+=(const ArchiveSize& other) {
    blocks_ += other.blocks_;
    return *this;
}

unsigned long long ArchiveSize::expected() const {
    const unsigned long long blocks = blocks_ + 2;
    return (blocks + kRecordBlocks - 1) / kRecordBlocks * kRecordBlocks * kBlock;
}
