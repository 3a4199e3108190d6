// SPDX-License-Identifier: MIT
// Layout pixels and device pixels on a scaled screen: sizes round to the
// nearest pixel as Qt's own backing store does, areas grow outward so that a
// repaint covers every pixel it stands for, and a painter's offset is told
// whole or not. Worked out by hand, or by a search over whole pixels.

#include "toolkit/forms/DevicePixels.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Ratios a desktop sets; each is exact in binary, so the searches below
// compare exact products.
constexpr double Ratios[] = {1.0, 1.25, 1.5, 1.75, 2.0};

TEST(PixelRounding, SizesGoToTheNearestPixelHalvesUp)
{
    struct Case {
        double ratio;
        QSize layout, device;
    };
    const Case toDevice[] = {
        {1.25, {517, 389}, {646, 486}}, // 646.25, 486.25
        {1.25, {518, 390}, {648, 488}}, // 647.5, 487.5: up
        {1.5, {431, 430}, {647, 645}}, // 646.5: up
        {2.0, {323, 1}, {646, 2}},
    };
    for (const Case& c : toDevice)
        EXPECT_EQ(ToDeviceSize(c.layout, c.ratio), c.device) << c.layout.width() << " at " << c.ratio;
    const Case toLayout[] = {
        // A client area of 641 x 481 in a 3-pixel border, which no layout
        // size gives at 1.25: the server's size stands for 518 x 390, the
        // layout size Qt takes it as, so the sizer knows it for the window's.
        {1.25, {518, 390}, {647, 487}}, // 517.6, 389.6
        {1.25, {517, 518}, {646, 648}}, // 516.8, 518.4
        {1.5, {431, 431}, {646, 647}}, // 430.67, 431.33
        {2.0, {324, 323}, {647, 645}}, // 323.5, 322.5: up
    };
    for (const Case& c : toLayout)
        EXPECT_EQ(ToLayoutSize(c.device, c.ratio), c.layout) << c.device.width() << " at " << c.ratio;
}

// The window's device size, read back, stands for the layout size it came
// from: the sizer takes the server's size only when it does.
TEST(PixelRounding, ALayoutSizeGoesThereAndBackUnchanged)
{
    for (const double ratio : Ratios)
        for (int layout = 0; layout <= 4000; ++layout)
            ASSERT_EQ(ToLayoutSize(ToDeviceSize(QSize(layout, layout), ratio), ratio), QSize(layout, layout))
                << layout << " at " << ratio;
}

// The device pixels that a layout span [first, first + length) touches, by
// a search: pixel x lies in [x, x + 1).
std::pair<int, int> TouchedDevicePixels(int first, int length, double ratio)
{
    int low = -1, high = -1;
    for (int x = 0; x <= 200; ++x)
        if (x + 1 > first * ratio && x < (first + length) * ratio) {
            if (low < 0)
                low = x;
            high = x;
        }
    return {low, high - low + 1};
}

// The least layout span whose device pixels hold [first, first + length)
// whole, by a search.
std::pair<int, int> CoveringLayoutPixels(int first, int length, double ratio)
{
    int low = 0;
    while ((low + 1) * ratio <= first)
        ++low;
    int high = low;
    while (high * ratio < first + length)
        ++high;
    return {low, high - low};
}

// A repaint Qt asks in layout pixels paints every device pixel it touches,
// and no more.
TEST(PixelRounding, ALayoutAreaPaintsEveryDevicePixelItTouches)
{
    for (const double ratio : Ratios)
        for (int first = 0; first <= 60; ++first)
            for (int length = 1; length <= 40; ++length) {
                const auto [x, width] = TouchedDevicePixels(first, length, ratio);
                ASSERT_EQ(ToDeviceRect(QRect(first, first, length, length), ratio), QRect(x, x, width, width))
                    << first << " + " << length << " at " << ratio;
            }
}

// Rows handed to the screen in device pixels are asked in the least layout
// area that holds them whole: at 1.25, device row 2 lies in layout rows 1
// and 2.
TEST(PixelRounding, DeviceRowsAreAskedInALayoutAreaHoldingThemWhole)
{
    EXPECT_EQ(ToLayoutRect(QRect(0, 2, 10, 1), 1.25), QRect(0, 1, 8, 2));
    for (const double ratio : Ratios)
        for (int first = 0; first <= 60; ++first)
            for (int length = 1; length <= 40; ++length) {
                const auto [y, height] = CoveringLayoutPixels(first, length, ratio);
                const QRect rows(first, first, length, length);
                const QRect asked = ToLayoutRect(rows, ratio);
                ASSERT_EQ(asked, QRect(y, y, height, height)) << first << " + " << length << " at " << ratio;
                ASSERT_TRUE(ToDeviceRect(asked, ratio).contains(rows)) << first << " + " << length << " at " << ratio;
            }
}

TEST(PixelRounding, APaintersOffsetIsWholeOrNot)
{
    struct Case {
        double offset;
        bool whole;
    };
    const Case cases[] = {
        {0.0, true},   {6.0, true},   {-2.0, true}, // a widget at layout 3 at 2.0, or above the window
        {3.75, false}, // at layout 3 at 1.25
        {-0.5, false}, {1e-9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWholeDevicePixel(c.offset), c.whole) << c.offset;
}

} // namespace
