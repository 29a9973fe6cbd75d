// Writes the parser's table of blocks into a folder, one file each: the
// fuzzer's seed corpus.
#include <cstdio>
#include <string>

#include "../unit/drop_blocks.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int index = 0;
    for (const drop_blocks::Case& row : drop_blocks::table()) {
        const std::string path = std::string(argv[1]) + "/block" + std::to_string(index++);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return 1;
        const bool written = std::fwrite(row.block.data(), 1, row.block.size(), file) == row.block.size();
        if (std::fclose(file) != 0 || !written) return 1;
    }
    return 0;
}
