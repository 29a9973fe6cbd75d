#include "dropped_paths.h"

#include "wide_path.h"

std::string pathsOfDrop(HDROP drop) {
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::string paths;
    for (UINT i = 0; i < count; ++i) {
        // Each path at its own length: a path may be far longer than MAX_PATH.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, &path[0], length + 1);
        path.resize(copied <= length ? copied : length);
        paths += utf8Of(path);
        if (i + 1 < count) paths += "\r\n";
    }
    return paths;
}
