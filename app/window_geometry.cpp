#include "window_geometry.h"

int centredCoordinate(int screenExtent, int windowExtent) {
    double start = screenExtent / 2.0 - windowExtent / 2.0;
    // The conversion truncates toward zero: -100.5 becomes -100, not -101.
    return static_cast<int>(start);
}
