// SPDX-License-Identifier: MIT
// The layout size a typed client size is asked in: Qt keeps window sizes in
// whole layout pixels and rounds them to device pixels, so the sizer picks the
// layout size that gives the device size exactly wherever one does. A Wayland
// compositor at a fractional scale shows the layout size times the scale,
// unrounded, so there the sizer picks among the sizes whose device size is
// whole.

#include "toolkit/forms/DevicePixels.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

TEST(WindowSizerLayout, HandWorkedSizesAtEachScale)
{
    struct Case {
        double ratio;
        int device;
        int layout;
    };
    const Case cases[] = {
        {1.0, 1, 1},      {1.0, 646, 646}, {1.0, 3846, 3846}, {1.25, 646, 517}, // 517 x 1.25 = 646.25
        {1.25, 647, 517}, // no layout size gives 647: 646 and 648 are as near, the smaller wins
        {1.25, 648, 518}, // 647.5 rounds up
        {1.25, 650, 520}, {1.5, 645, 430}, {1.5, 646, 430}, // 645 and 647 are as near
        {1.5, 647, 431}, // 646.5 rounds up
        {2.0, 646, 323},  {2.0, 647, 323}, // 646 and 648 are as near
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutPixelsFor(c.device, c.ratio), c.layout) << c.device << " device pixels at " << c.ratio;
}

// Against a search of every layout size: the exact one where any exists,
// else the nearest, the smaller of two as near.
TEST(WindowSizerLayout, ExactWhereAnyLayoutSizeIsElseNearest)
{
    for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (int device = 1; device <= 2600; ++device) {
            int best = -1;
            int bestDistance = 1 << 30;
            for (int layout = 0; layout <= 2700; ++layout) {
                const int distance = std::abs(qRound(layout * ratio) - device);
                if (distance < bestDistance) {
                    best = layout;
                    bestDistance = distance;
                }
            }
            const int chosen = LayoutPixelsFor(device, ratio);
            ASSERT_EQ(std::abs(qRound(chosen * ratio) - device), bestDistance) << device << " at " << ratio;
            ASSERT_EQ(chosen, best) << device << " at " << ratio;
        }
    }
}

TEST(WindowSizerLayout, WholeDeviceSizesHandWorked)
{
    struct Case {
        double ratio;
        int device;
        int layout;
    };
    const Case cases[] = {
        {1.25, 646, 516}, // 645, not 517's 646.25
        {1.25, 647, 516}, // 645 and 650: 645 is nearer
        {1.25, 648, 520}, // 650 is nearer than 645
        {1.25, 1143, 916}, // 1140 or 1145
        {1.5, 646, 430},   {1.5, 647, 432}, // 645 or 648
        {1.5, 486, 324},   {1.75, 646, 368}, // 644 or 651
        {1.75, 1141, 652}, // 1141 is whole
        {2.0, 647, 323},   {2.0, 646, 323},  {1.0, 647, 647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WholeLayoutPixelsFor(c.device, c.ratio), c.layout) << c.device << " device pixels at " << c.ratio;
}

// Against a search of every layout size: among those whose device size is
// whole, the nearest, the smaller of two as near. The ratios are exact in
// binary, so the products are too.
TEST(WindowSizerLayout, WholeDeviceSizesAreTheNearestWholeOnes)
{
    for (const double ratio : {1.25, 1.5, 1.75, 2.0}) {
        for (int device = 6; device <= 2600; ++device) {
            int best = -1;
            double bestDistance = 1e9;
            for (int layout = 0; layout <= 2700; ++layout) {
                const double size = layout * ratio;
                if (size != static_cast<int>(size))
                    continue;
                if (std::abs(size - device) < bestDistance) {
                    best = layout;
                    bestDistance = std::abs(size - device);
                }
            }
            ASSERT_EQ(WholeLayoutPixelsFor(device, ratio), best) << device << " at " << ratio;
        }
    }
}

} // namespace
