#include "held_file.h"

#include <cstring>
#include <vector>

namespace {

bool holdsExactly(HANDLE file, const void* bytes, std::size_t size) {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file, &length) || static_cast<unsigned long long>(length.QuadPart) != size) return false;
    const char* expected = static_cast<const char*>(bytes);
    std::vector<char> piece(64 * 1024);
    std::size_t compared = 0;
    while (compared < size) {
        const std::size_t left = size - compared;
        const DWORD wanted = static_cast<DWORD>(left < piece.size() ? left : piece.size());
        DWORD read = 0;
        if (!ReadFile(file, piece.data(), wanted, &read, nullptr) || read == 0) return false;
        if (std::memcmp(piece.data(), expected + compared, read) != 0) return false;
        compared += read;
    }
    return true;
}

}  // namespace

HANDLE holdIfUnchanged(const std::wstring& path, const void* bytes, std::size_t size) {
    // Read access only: a handle that may write would keep the system from
    // running the file (it maps a program only while nobody can change it).
    // Sharing read alone refuses every later opening for writing or
    // deletion, which a rename or a replacement needs too.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    if (holdsExactly(file, bytes, size)) return file;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}
