#include "clean_up.h"

#include "work_folder.h"

void cleanUpWorkFolder(FileOperations& fs, ProcessOperations& processes) {
    const int kPasses = 30;
    WorkFolder work(fs);
    for (int pass = 0; pass < kPasses; ++pass) {
        processes.killProcess(WorkFolder::kToolProcessName);
        fs.deleteDirectoryTree(work.path());
    }
}
