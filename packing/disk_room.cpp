#include "disk_room.h"

bool roomOn(FileOperations& fs, const std::string& folder, unsigned long long keptFree, unsigned long long& room) {
    unsigned long long free = 0;
    if (!fs.freeBytesOn(folder, free)) return false;
    room = free > keptFree ? free - keptFree : 0;
    return true;
}

bool roomFor(FileOperations& fs, const std::string& folder, unsigned long long bytes, unsigned long long keptFree) {
    unsigned long long room = 0;
    return !roomOn(fs, folder, keptFree, room) || room >= bytes;
}
