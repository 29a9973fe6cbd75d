// libFuzzer target: any bytes as a shell file list block of that size, as
// another program may put one on the clipboard. The sanitizers catch a read
// outside it; the checks below catch paths that cannot have come from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../filelist/file_drop_block.h"

namespace {

// Each byte stands for itself, so an ANSI name keeps its length.
class ByteNames : public AnsiNames {
public:
    std::string utf8Of(const char* bytes, std::size_t size) override { return std::string(bytes, size); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteNames ansi;
    const auto paths = pathsOfFileDropBlock(data, size, ansi);
    // Every path is a name with its terminator inside the block: at least
    // one unit and its terminator each, and at most three UTF-8 bytes a
    // wide unit.
    std::size_t bytes = 0;
    for (const std::string& path : paths) {
        if (path.empty()) std::abort();
        bytes += path.size();
    }
    if (!paths.empty() && (size < 20 || paths.size() > (size - 20) / 2 || bytes > 3 * (size - 20))) std::abort();
    return 0;
}
