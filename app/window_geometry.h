#pragma once

// Where a window of `windowExtent` pixels starts so that it sits in the
// middle of a screen of `screenExtent` pixels: half of each, subtracted, and
// truncated toward zero. Not clamped: a window wider than the screen gets a
// negative coordinate.
int centredCoordinate(int screenExtent, int windowExtent);
