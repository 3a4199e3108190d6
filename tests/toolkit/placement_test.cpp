// SPDX-License-Identifier: MIT
// Where the dialog goes when its place over the main window leaves the
// screen's available area: moved as little as it takes to lie inside.

#include "toolkit/forms/Form.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogPlacement, MovedTheLeastIntoTheArea)
{
    const QRect area(0, 30, 1280, 994); // a screen with a 30-pixel panel at the top
    struct Case {
        QRect wanted, placed;
    };
    const Case cases[] = {
        {{500, 300, 297, 361}, {500, 300, 297, 361}}, // inside: left alone
        {{4854, 325, 297, 361}, {983, 325, 297, 361}}, // past the right edge: against it
        {{-200, 325, 297, 361}, {0, 325, 297, 361}}, // past the left edge
        {{500, 10, 297, 361}, {500, 30, 297, 361}}, // under the panel
        {{500, 900, 297, 361}, {500, 663, 297, 361}}, // past the bottom
        {{4854, 900, 297, 361}, {983, 663, 297, 361}}, // past a corner
        {{-50, -50, 1400, 1100}, {0, 30, 1400, 1100}}, // larger than the area: its top-left corner inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithinArea(c.wanted, area), c.placed) << c.wanted.x() << "," << c.wanted.y();
}

} // namespace
