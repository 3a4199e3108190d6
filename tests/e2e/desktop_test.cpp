// SPDX-License-Identifier: MIT
// The real program on the desktops people use: the bare X server, a window
// manager (openbox, metacity), a Wayland compositor (weston) and sway as it
// comes. Sizes and states go through the window manager or compositor; the
// dialog belongs to the main window and stays above it; the picture is exact
// at every size it gets.

#include "tests/e2e/DesktopFixture.h"

#include <QLibraryInfo>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sys/wait.h>

namespace {

class DesktopTest : public DesktopFixture, public testing::WithParamInterface<Desktop> {
protected:
    DesktopTest() : DesktopFixture(GetParam()) { }

    // Closing the dialog by its frame is "Cancel": the cycle goes on, and a
    // reversal after `reversed` comes. The bare server draws no frame; there
    // Cancel is pressed.
    void CloseTheDialogByItsFrame(const WindowGeometry& dialog, const std::string& reversed)
    {
        if (x_.Kind() == Desktop::BareX)
            Press(dialog, Cancel);
        else
            x_.CloseByFrame(dialog_);
        EXPECT_TRUE(PollUntil([&] { return !DialogShows(); }));
        check_.ExpectPicture(ReversalDone, digits_, true, reversed);
    }
};

TEST_P(DesktopTest, FirstPictureIsExactAndTheDialogStaysAboveTheMainWindow)
{
    Start();
    const std::string first = check_.ExpectPicture(PictureDone, digits_, false);
    const WindowGeometry window = Main();
    EXPECT_EQ(window.width, 908 + 2 * Band);
    EXPECT_EQ(window.height, 606 + 2 * Band);
    // Its reversal, which the check has run at once; the next picture
    // follows, and its reversal is pending.
    const std::string reversed = check_.ExpectPicture(ReversalDone, digits_, true);

    const WindowGeometry dialog = OpenDialog();
    if (x_.Kind() != Desktop::Weston) {
        // Transient for the main window, and placed over it.
        const std::string owner = RunCommand({"xprop", "-id", dialog_, "WM_TRANSIENT_FOR"}, x_.Display()).output;
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(main_));
        EXPECT_NE(owner.find(hex), std::string::npos) << owner;
        EXPECT_GE(dialog.x, window.x);
        EXPECT_LE(dialog.x + dialog.width, window.x + window.width);
    }
    // A click on the main window leaves the modal dialog above it.
    const auto [clickX, clickY] = BesideTheDialog(window, dialog);
    x_.ClickAt(clickX, clickY);
    if (x_.Kind() != Desktop::BareX) {
        auto dialogBelowMain = [&] {
            const std::vector<std::string> order = x_.Stacking();
            const auto dialogAt = std::find(order.begin(), order.end(), dialog_);
            const auto mainAt = std::find(order.begin(), order.end(), main_);
            return dialogAt == order.end() || mainAt < dialogAt;
        };
        EXPECT_FALSE(PollUntil(dialogBelowMain, 2)) << "the main window came over the dialog";
    }

    CloseTheDialogByItsFrame(dialog, reversed);
    EXPECT_TRUE(x_.ProgramRunning());

    // "Exit" ends the program with code 0, and it wrote no warning.
    Press(OpenDialog(), Exit);
    const int status = x_.WaitForProgram();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(x_.ProgramErrors(), "") << "after " << first;
}

// Whatever is clicked and typed on the dialog and on the main window it
// blocks, the dialog keeps answering: closing it by its frame is "Cancel",
// and "Exit" ends the program.
TEST_P(DesktopTest, TheDialogAnswersAfterClicksAndKeysOnItAndOnTheBlockedMainWindow)
{
    Start();
    check_.ExpectPicture(PictureDone, digits_, false);
    const std::string reversed = check_.ExpectPicture(ReversalDone, digits_, true);
    const WindowGeometry dialog = OpenDialog();
    x_.Key("Tab");
    x_.Key("shift+Tab");
    const auto [clickX, clickY] = BesideTheDialog(Main(), dialog);
    x_.ClickAt(clickX, clickY);
    RunCommand({"xdotool", "click", "--repeat", "2", "--delay", "50", "1"}, x_.Display());
    x_.Key("Escape");
    constexpr Spot BareSpot{250, 12}; // right of the dialog's heading
    Press(dialog, BareSpot);
    CloseTheDialogByItsFrame(dialog, reversed);

    Press(OpenDialog(), Exit);
    const int status = x_.WaitForProgram();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(x_.ProgramErrors(), "");
}

TEST_P(DesktopTest, MaximizeThenATypedSizeThenTheWindowManagersMaximizeAndRestore)
{
    Start();
    std::string caption = check_.ExpectPicture(PictureDone, digits_, false);

    // "Maximize screen": the window manager maximizes; one exact picture.
    WindowGeometry dialog = OpenDialog();
    Press(dialog, MaximizeBox);
    Press(dialog, Okay);
    caption = ExpectNewPicture(caption);
    const WindowGeometry maximized = Main();
    if (x_.Kind() != Desktop::BareX) {
        EXPECT_TRUE(x_.MaximizedByFrame(main_));
    }
    EXPECT_GT(maximized.width, 1200);
    EXPECT_GT(maximized.height, 900);
    ExpectInsideTheScreen(maximized);

    // A typed size leaves the maximized state and is applied.
    dialog = OpenDialog();
    Press(dialog, MaximizeBox);
    TypeInto(dialog, WidthField, 640);
    TypeInto(dialog, HeightField, 480);
    Press(dialog, Okay);
    caption = ExpectNewPicture(caption);
    const WindowGeometry typed = Main();
    EXPECT_EQ(typed.width, 640 + 2 * Band);
    EXPECT_EQ(typed.height, 480 + 2 * Band);
    if (x_.Kind() != Desktop::BareX) {
        EXPECT_FALSE(x_.MaximizedByFrame(main_));
    }
    ExpectInsideTheScreen(typed);

    if (x_.Kind() == Desktop::BareX)
        return; // nobody else maximizes there
    // The window manager's own maximize and restore: back to the typed size.
    x_.SetMaximizedByFrame(main_, true);
    caption = ExpectSettledPicture(caption);
    EXPECT_GT(Main().width, 1200);
    caption = ExpectRestoredTo(typed, caption);

    // "Maximize screen" then the window manager's restore: the size before.
    dialog = OpenDialog();
    Press(dialog, MaximizeBox);
    Press(dialog, Okay);
    caption = ExpectNewPicture(caption);
    ExpectRestoredTo(typed, caption);
}

TEST_P(DesktopTest, AResizeWhileTheDialogIsOpenIsFittedWhenItCloses)
{
    if (x_.Kind() == Desktop::Weston)
        GTEST_SKIP() << "weston's decorations are the program's own, blocked while the dialog is open";
    Start();
    const std::string caption = check_.ExpectPicture(PictureDone, digits_, false);
    const WindowGeometry dialog = OpenDialog();
    // The check has run the pass after the picture, its reversal.
    const std::string behind = x_.WindowName(main_);
    if (x_.Kind() == Desktop::Openbox || x_.Kind() == Desktop::Metacity)
        x_.SetMaximizedByFrame(main_, true);
    else
        RunCommand({"xdotool", "windowsize", main_, "500", "400"}, x_.Display());
    EXPECT_TRUE(PollUntil([&] { return Main().width != 908 + 2 * Band; }));
    // No picture starts behind the dialog.
    EXPECT_FALSE(PollUntil([&] { return x_.WindowName(main_) != behind; }, 2)) << x_.WindowName(main_);
    Press(dialog, Cancel);
    ExpectNewPicture(caption);
}

// On a screen scaled by 1.25 the cells, the band and a typed size are device
// pixels: the window manager's maximize and a typed size each give an exact
// picture inside a band of 3 pixels. No whole number of layout pixels gives
// 641 + 6 or 481 + 6 device pixels at this scale; on X the program asks the
// server for them. On Wayland the window is whole layout pixels scaled, and
// the program takes the nearest size that is whole in device pixels too, as
// a compositor at a fractional scale shows the scaled size unrounded: 516 or
// 520 layout pixels give 645 or 650, 388 or 392 give 485 or 490. Weston has
// no fractional scales of its own (whole output scales, no
// wp_fractional_scale_v1): the scale there is Qt's.
TEST_P(DesktopTest, AtAFractionalScaleThePictureIsExactInsideA3PixelBand)
{
    if (x_.Wayland() && QLibraryInfo::version() < QVersionNumber(6, 5))
        GTEST_SKIP() << "Qt 6.4 has no fractional scales of its own on Wayland; there QT_SCALE_FACTOR only "
                        "scales Qt's drawing, and the window's size follows from a position the program cannot see";
    constexpr double Scale = 1.25;
    const auto scaled = [&](Spot spot) { return Spot{qRound(spot.x * Scale), qRound(spot.y * Scale)}; };
    Start({}, {"QT_SCALE_FACTOR=1.25"});
    std::string caption = check_.ExpectPicture(PictureDone, digits_, false);
    if (x_.Kind() != Desktop::BareX) {
        x_.SetMaximizedByFrame(main_, true);
        caption = ExpectSettledPicture(caption);
        EXPECT_GT(Main().width, 1200);
    }

    const WindowGeometry dialog = OpenDialog();
    TypeInto(dialog, scaled(WidthField), 641);
    TypeInto(dialog, scaled(HeightField), 481);
    Press(dialog, scaled(Okay));
    caption = ExpectNewPicture(caption);
    const WindowGeometry typed = Main();
    EXPECT_EQ(typed.width, x_.Wayland() ? 645 : 641 + 2 * Band);
    EXPECT_EQ(typed.height, x_.Wayland() ? 485 : 481 + 2 * Band);
}

TEST_P(DesktopTest, QtsOwnCommandLineOptionsAreIgnored)
{
    Start({"-qwindowgeometry", "300x200+0+0"});
    const WindowGeometry window = Main();
    EXPECT_EQ(window.width, 908 + 2 * Band);
    EXPECT_EQ(window.height, 606 + 2 * Band);
}

// Sway as it comes: a window that asks for the keyboard is only marked
// urgent. The windows float, so that the main window takes a typed size.
class SwayAsItComesTest : public DesktopFixture {
protected:
    SwayAsItComesTest()
        : DesktopFixture(Desktop::Sway, ScreenWidth, ScreenHeight, {.floating = true, .activationFocuses = false})
    {
    }
};

// A click on the main window gives it the keyboard, which sway keeps there;
// the keys typed then still reach the dialog: a size typed by keys and
// "Okay" by the keyboard give the picture at that size.
TEST_F(SwayAsItComesTest, KeysTypedAfterAClickOnTheMainWindowReachTheDialog)
{
    Start();
    std::string caption = check_.ExpectPicture(PictureDone, digits_, false);
    const WindowGeometry dialog = OpenDialog();
    ASSERT_TRUE(PollUntil([&] { return x_.KeyboardFocus() == dialog_; }));
    const auto [clickX, clickY] = BesideTheDialog(Main(), dialog);
    x_.ClickAt(clickX, clickY);
    ASSERT_TRUE(PollUntil([&] { return x_.KeyboardFocus() == main_; }));
    TypeSizeByKeysAndOkay(x_, 640, 480);
    caption = ExpectNewPicture(caption);
    const WindowGeometry typed = Main();
    EXPECT_EQ(typed.width, 640 + 2 * Band);
    EXPECT_EQ(typed.height, 480 + 2 * Band);
    EXPECT_FALSE(DialogShows());
    EXPECT_EQ(x_.ProgramErrors(), "");
}

// The compositor's close of the main window while the dialog is open does
// nothing, as a click there does; "Exit" by the keyboard then ends the
// program. From the box the dialog opens with, Exit lies four on in the tab
// order.
TEST_F(SwayAsItComesTest, ClosingTheBlockedMainWindowLeavesTheProgramAndTheDialog)
{
    Start();
    check_.ExpectPicture(PictureDone, digits_, false);
    OpenDialog();
    x_.CloseByFrame(main_);
    EXPECT_FALSE(PollUntil([&] { return !x_.ProgramAlive() || !DialogShows() || !x_.WindowShows(PictureDone); }, 2))
        << "the close reached the main window";
    for (int i = 0; i < 4; ++i)
        x_.Key("Tab");
    x_.Key("space");
    const int status = x_.WaitForProgram();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(x_.ProgramErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopTest,
                         testing::Values(Desktop::BareX, Desktop::Openbox, Desktop::Metacity, Desktop::Weston),
                         NameOfDesktop());

} // namespace
