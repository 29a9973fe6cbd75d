#pragma once

// Has the system answer a critical error (no disk in a card reader or an
// optical drive, a medium pulled) to the calling function as a failure
// instead of a box that blocks the thread until someone answers it. The
// other error-mode flags the process was given (its parent's) stay as
// they are.
void failCriticalErrorsQuietly();
