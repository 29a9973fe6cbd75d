#pragma once
#include <string>

#include "../services/file_operations.h"

// What every job leaves free on the temporary folder's volume, the system
// disk as a rule, where Windows and every program go on writing.
constexpr unsigned long long kTemporaryVolumeKeptFree = 64ull * 1024 * 1024;

// The bytes that can still be written on the volume the folder `folder`
// lies on with `keptFree` left there (0 where less is free); false where
// the volume does not say how much it has.
bool roomOn(FileOperations& fs, const std::string& folder, unsigned long long keptFree, unsigned long long& room);

// Whether that volume can take `bytes` more and still have `keptFree`
// left; true where it does not say (the write then meets what it meets).
bool roomFor(FileOperations& fs, const std::string& folder, unsigned long long bytes,
             unsigned long long keptFree = 0);

// The room left for copies nobody could count in advance (files whose
// links could not be made), each taken from it as it is made. Unknown
// where the volume does not say: every copy is then let through.
class CopyRoom {
public:
    CopyRoom() = default;
    explicit CopyRoom(unsigned long long bytes) : known_(true), left_(bytes) {}

    // False, taking nothing, when the copy would not fit.
    bool take(unsigned long long bytes) {
        if (!known_) return true;
        if (bytes > left_) return false;
        left_ -= bytes;
        return true;
    }

private:
    bool known_ = false;
    unsigned long long left_ = 0;
};
