#include "../../app/window_geometry.h"

#include <gtest/gtest.h>

namespace {

struct Centring {
    int screen;
    int window;
    int start;
};

TEST(CentredCoordinate, HalvesTheDifferenceTruncatingTowardZero) {
    const Centring rows[] = {
        {1366, 375, 495},   // 683 - 187.5 = 495.5
        {1366, 376, 495},   // even difference: exact
        {768, 179, 294},    // 384 - 89.5 = 294.5
        {1024, 1024, 0},    // as large as the screen
        {800, 1001, -100},  // -100.5: toward zero, not down to -101
        {800, 1000, -100},
        {801, 1000, -99},   // -99.5
        {0, 3, -1},         // -1.5
        {3, 0, 1},          // 1.5
        {1920, 2560, -320}, // larger than the screen: not clamped
    };
    for (const Centring& row : rows)
        EXPECT_EQ(centredCoordinate(row.screen, row.window), row.start)
            << "screen " << row.screen << ", window " << row.window;
}

}  // namespace
