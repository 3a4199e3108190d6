// SPDX-License-Identifier: MIT
// At a fractional scale of the compositor (sway's output scale, which Qt 6.5
// and later take through wp_fractional_scale_v1), every cell of the picture
// is one physical pixel: the first picture, fitted again once the compositor
// has said its scale after the first frame, and a typed size, each at a
// window size that is whole in physical pixels. The window floats, at the
// size the program asks. The screen, 1920 x 1200, is whole layout pixels at
// either scale: sway resamples every window on a screen that is not.

#include "tests/e2e/DesktopFixture.h"

#include <QLibraryInfo>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScaleCase {
    double scale;
    int wholeStep; // physical pixels a whole window size is a multiple of
    WindowGeometry typed640x480; // the window's size for a typed 640 x 480
};

class FractionalScaleTest : public DesktopFixture, public testing::WithParamInterface<ScaleCase> {
protected:
    FractionalScaleTest() : DesktopFixture(Desktop::Sway, 1920, 1200, {GetParam().scale, true}) { }
};

TEST_P(FractionalScaleTest, TheFirstPictureAndATypedSizeAreExactInWholePhysicalPixels)
{
    if (QLibraryInfo::version() < QVersionNumber(6, 5))
        GTEST_SKIP() << "Qt 6.4 takes no fractional scale from the compositor";
    const ScaleCase& c = GetParam();
    Start();
    // The compositor says its scale after the first frame: a picture begun
    // at the scale before may show first, and be replaced.
    std::string caption = ExpectSettledPicture({});
    const WindowGeometry first = Main();
    EXPECT_EQ(first.width % c.wholeStep, 0) << first.width;
    EXPECT_EQ(first.height % c.wholeStep, 0) << first.height;

    OpenDialog();
    TypeSizeByKeysAndOkay(x_, 640, 480);
    caption = ExpectNewPicture(caption);
    const WindowGeometry typed = Main();
    EXPECT_EQ(typed.width, c.typed640x480.width);
    EXPECT_EQ(typed.height, c.typed640x480.height);
    EXPECT_TRUE(x_.ProgramAlive());
}

// 640 + 6 and 480 + 6 device pixels to the nearest whole sizes: 645 x 485
// at 1.25 (516 x 388 layout pixels), 645 x 486 at 1.5 (430 x 324).
INSTANTIATE_TEST_SUITE_P(Scales, FractionalScaleTest,
                         testing::Values(ScaleCase{1.25, 5, {0, 0, 645, 485}}, ScaleCase{1.5, 3, {0, 0, 645, 486}}),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             return info.param.scale == 1.25 ? std::string("Scale125") : std::string("Scale150");
                         });

} // namespace
