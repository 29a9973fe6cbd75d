#include "dropped_paths.h"

#include "code_page_text.h"
#include "wide_path.h"

std::string SystemAnsiNames::utf8Of(const char* bytes, std::size_t size) {
    return ::utf8Of(wideFromAnsi(std::string(bytes, size)));
}

std::vector<std::string> pathsOfDrop(HGLOBAL list) {
    const SIZE_T size = GlobalSize(list);
    const void* block = size ? GlobalLock(list) : nullptr;
    if (!block) return std::vector<std::string>();
    SystemAnsiNames ansi;
    std::vector<std::string> paths = pathsOfFileDropBlock(block, size, ansi);
    GlobalUnlock(list);
    return paths;
}
