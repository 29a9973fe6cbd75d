#pragma once
#include "job_view.h"

// The progress bar of one job. The milestones mark the job's steps; between
// 20 and 50 the bar follows the bytes staged, between 50 and 70 the archive
// the tool writes, between 70 and 75 its copy onto another volume. It never
// goes back, and the steps between milestones never reach the next milestone.
class JobProgress {
public:
    static constexpr int kStarted = 20;   // the destination is known
    static constexpr int kStaged = 50;    // everything staged, the script complete
    static constexpr int kPacked = 70;    // the tool has written the archive
    static constexpr int kMoved = 75;     // the archive waits beside the destination
    static constexpr int kReplaced = 95;  // the archive is at the destination
    static constexpr int kDone = 100;     // cleaned up

    explicit JobProgress(JobView& view) : view_(view) {}

    void staging(unsigned long long stagedBytes, unsigned long long totalBytes);
    void packing(unsigned long long archiveBytes, unsigned long long expectedBytes);
    void moving(unsigned long long copiedBytes, unsigned long long archiveBytes);
    void reach(int milestone);

private:
    void show(int position);

    JobView& view_;
    int shown_ = 0;
};

// About the size of the archive the tool writes for these members: a header
// block each, the data in whole blocks, two empty blocks at the end, all in
// records of twenty blocks. Names that need extended headers add a little.
class ArchiveSize {
public:
    void addFile(unsigned long long size);
    void addFolder();
    ArchiveSize& operator+=(const ArchiveSize& other);
    unsigned long long expected() const;

private:
    unsigned long long blocks_ = 0;
};
