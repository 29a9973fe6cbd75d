#pragma once
#include <string>

// Asks the user where a packing job's archive goes.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // Shows the save dialog for a .tar archive and waits for the answer: the
    // chosen path, or "" when the user cancelled.
    virtual std::string askTarDestination() = 0;
};
