// SPDX-License-Identifier: MIT
// The program under tiling desktops: sway, a Wayland compositor, and i3, an
// X window manager. A tiled window has the size its tile has, whatever the
// program asks: the picture is exact for the tile, and what the program asks
// of the tiler is answered or refused at once.

#include "tests/e2e/DesktopFixture.h"

#include <QLibraryInfo>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// A 3840 x 2160 screen: each pass sets some 2,100 captions, which once
// filled the socket of a compositor busy with its own repaint.
class FourKTest : public DesktopFixture, public testing::WithParamInterface<Desktop> {
protected:
    FourKTest() : DesktopFixture(GetParam(), 3840, 2160) { }
};

TEST_P(FourKTest, ATiledWindowFillingTheScreenShowsExactPicturesPassAfterPass)
{
    Start();
    std::string caption = check_.ExpectPicture(PictureDone, digits_, false);
    const WindowGeometry window = Main();
    EXPECT_GT(window.width, 3800);
    EXPECT_GT(window.height, 2000);
    check_.ExpectPicture(ReversalDone, digits_, true);
    ExpectNewPicture(caption);
    EXPECT_TRUE(x_.ProgramAlive());
    EXPECT_EQ(x_.ProgramErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Tilers, FourKTest, testing::Values(Desktop::Sway, Desktop::I3), NameOfDesktop());

class TilingTest : public DesktopFixture, public testing::WithParamInterface<Desktop> {
protected:
    TilingTest() : DesktopFixture(GetParam()) { }

    // "Maximize screen" and "Okay" in the open dialog: clicks, or under sway,
    // which has no pointer, the keyboard from the box the dialog opens with
    // (the delays): the box lies three back in the tab order, Okay next.
    void MaximizeAndOkay(const WindowGeometry& dialog)
    {
        if (x_.Kind() != Desktop::Sway) {
            Press(dialog, MaximizeBox);
            Press(dialog, Okay);
            return;
        }
        for (int i = 0; i < 3; ++i)
            x_.Key("shift+Tab");
        x_.Key("space");
        x_.Key("Tab");
        x_.Key("space");
    }
};

// The tiler keeps the tile's size: "Maximize screen" is not granted (sway
// has no maximized state; i3 keeps a tiled window as it is), and the picture
// is exact for the tile.
TEST_P(TilingTest, MaximizeScreenWhereTheTilerDoesNotGrantItKeepsThePictureExactForTheTile)
{
    Start();
    std::string caption = check_.ExpectPicture(PictureDone, digits_, false);
    const WindowGeometry tile = Main();

    MaximizeAndOkay(OpenDialog());
    caption = ExpectNewPicture(caption);
    EXPECT_EQ(Main(), tile);
    EXPECT_TRUE(x_.ProgramAlive());
    EXPECT_EQ(x_.ProgramErrors(), "");
}

// A click on the blocked main window leaves the keyboard with the dialog:
// keys typed next still work it. From the box the dialog opens with, Okay
// lies two back in the tab order.
TEST_P(TilingTest, AClickOnTheBlockedMainWindowLeavesTheKeysWithTheDialog)
{
    Start();
    const std::string caption = check_.ExpectPicture(PictureDone, digits_, false);
    const WindowGeometry dialog = OpenDialog();
    const auto [clickX, clickY] = BesideTheDialog(Main(), dialog);
    x_.ClickAt(clickX, clickY);
    x_.Key("shift+Tab");
    x_.Key("shift+Tab");
    x_.Key("space");
    ExpectNewPicture(caption);
    EXPECT_FALSE(DialogShows());
}

INSTANTIATE_TEST_SUITE_P(Tilers, TilingTest, testing::Values(Desktop::Sway, Desktop::I3), NameOfDesktop());

// A typed size on a tile sway shows: the window keeps the tile's size, as
// under i3, and the picture is exact for it. Qt tells a tiled window's state
// only through its private headers, which the build uses from Qt 6.8 on
// (Debian 13); before, the program asks the size and sway shows that much of
// the tile.
class SwayTileTest : public DesktopFixture, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    SwayTileTest() : DesktopFixture(Desktop::Sway) { }
};

TEST_P(SwayTileTest, ATypedSizeKeepsTheTileAndThePictureExactForIt)
{
    if (QLibraryInfo::version() < QVersionNumber(6, 8))
        GTEST_SKIP() << "the program reads a tiled window's state from Qt 6.8 on";
    Start();
    const std::string caption = check_.ExpectPicture(PictureDone, digits_, false);
    const WindowGeometry tile = Main();
    OpenDialog();
    TypeSizeByKeysAndOkay(x_, GetParam().first, GetParam().second);
    ExpectNewPicture(caption);
    EXPECT_EQ(Main(), tile);
    EXPECT_EQ(x_.ProgramErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SwayTileTest, testing::Values(std::pair(640, 480), std::pair(2000, 999)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
