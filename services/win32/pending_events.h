#pragma once

// Dispatches the messages waiting in this thread's queue and returns when
// none is left. A quit message is never taken: it stays for the main loop.
void processPendingEvents();

// True when the next message in this thread's queue is WM_QUIT, which
// processPendingEvents leaves in place.
bool quitIsPending();
