#include "file_drop_block.h"

#include <cstdint>

#include "../services/utf8_text.h"

namespace {

// DROPFILES: pFiles (DWORD), pt (two LONGs), fNC (BOOL), fWide (BOOL), all
// little-endian, then the list at pFiles.
const std::size_t kHeaderSize = 20;
const std::size_t kFilesOffset = 0;
const std::size_t kWideOffset = 16;

std::uint32_t wordAt(const unsigned char* bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// The list at `start` need not be aligned: each unit is read byte by byte.
void readWideNames(const unsigned char* bytes, std::size_t start, std::size_t size, std::vector<std::string>& paths) {
    const std::size_t units = (size - start) / 2;
    auto unitAt = [&](std::size_t i) {
        const std::size_t at = start + 2 * i;
        return static_cast<unsigned long>(bytes[at] | bytes[at + 1] << 8);
    };
    std::size_t name = 0;
    for (std::size_t i = 0; i < units; ++i) {
        if (unitAt(i) != 0) continue;
        if (i == name) return;  // the empty name that closes the list
        std::string path;
        path.reserve((i - name) * 3);
        appendUtf8OfUtf16(path, i - name, [&](std::size_t k) { return unitAt(name + k); });
        paths.push_back(std::move(path));
        name = i + 1;
    }
}

void readAnsiNames(const unsigned char* bytes, std::size_t start, std::size_t size, AnsiNames& ansi,
                   std::vector<std::string>& paths) {
    const char* text = reinterpret_cast<const char*>(bytes);
    std::size_t name = start;
    for (std::size_t i = start; i < size; ++i) {
        if (text[i] != '\0') continue;
        if (i == name) return;
        paths.push_back(ansi.utf8Of(text + name, i - name));
        name = i + 1;
    }
}

}  // namespace

std::vector<std::string> pathsOfFileDropBlock(const void* block, std::size_t size, AnsiNames& ansi) {
    std::vector<std::string> paths;
    if (!block || size < kHeaderSize) return paths;
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    const std::size_t start = wordAt(bytes, kFilesOffset);
    if (start < kHeaderSize || start >= size) return paths;
    if (wordAt(bytes, kWideOffset) != 0)
        readWideNames(bytes, start, size, paths);
    else
        readAnsiNames(bytes, start, size, ansi, paths);
    return paths;
}
