#pragma once

// What the process sets for itself before anything else runs: DLLs loaded
// by bare name come from the system folder only, and a critical error
// (no disk in a drive) fails the call that met it instead of blocking the
// window thread on a box.
void prepareProcess();
