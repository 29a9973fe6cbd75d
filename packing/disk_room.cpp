#include "disk_room.h"

bool roomFor(FileOperations& fs, const std::string& folder, unsigned long long bytes, unsigned long long keptFree) {
    unsigned long long free = 0;
    if (!fs.freeBytesOn(folder, free)) return true;
    return free >= keptFree && free - keptFree >= bytes;
}
