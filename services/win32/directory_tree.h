#pragma once
#include <string>

// Deletes a folder with everything in it, depth first in listing order. A
// link (junction or symbolic link) is removed itself, never entered. The
// first entry that cannot be deleted stops the whole deletion: it, the
// entries listed after it and every enclosing folder stay. Refuses "" and
// "\". 1 when the folder itself was removed, otherwise 0.
int deleteDirectoryTree(const std::string& path);
