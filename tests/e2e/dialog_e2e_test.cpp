// SPDX-License-Identifier: MIT
// The configuration dialog on a real X server: ESC held down with the
// server's auto-repeat, and a paste into a size field with Shift+Insert.

#include "support/Captions.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/DialogOnScreen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

constexpr int Band = 3; // the band between the window's edge and its client area
const std::string PictureDone = PaintedCaptionPattern;
const std::string Dialog = DialogTitlePattern;

class DialogEndToEndTest : public testing::Test {
protected:
    DialogEndToEndTest()
    {
        const std::string file = folder_.filePath("QUENBARROW.DIG").toStdString();
        EXPECT_EQ(RunCommand({QUENBARROW_DIGITS_TOOL, file}).exitCode, 0);
        x_.StartProgram(folder_.path().toStdString());
        main_ = x_.WaitForWindow(PictureDone);
        const WindowGeometry window = x_.Geometry(main_);
        x_.MoveTo(window.x + window.width / 2, window.y + window.height / 2);
    }

    bool DialogShows()
    {
        return !RunCommand({"xdotool", "search", "--onlyvisible", "--name", Dialog}, x_.Display()).output.empty();
    }

    void Xdotool(const std::string& action, const std::string& argument)
    {
        RunCommand({"xdotool", action, argument}, x_.Display());
    }

    QTemporaryDir folder_;
    DesktopSession x_;
    std::string main_;
};

TEST_F(DialogEndToEndTest, AHeldEscapeOpensOneDialogOnlyOnItsRelease)
{
    // Held for well past the server's repeat delay: the program gets many
    // repeat releases and presses meanwhile.
    Xdotool("keydown", "Escape");
    int shownWhileHeld = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < until)
        shownWhileHeld += DialogShows();
    Xdotool("keyup", "Escape");
    EXPECT_EQ(shownWhileHeld, 0);

    const WindowGeometry dialog = x_.Geometry(x_.WaitForWindow(Dialog));
    Press(x_, dialog, Cancel);
    int polls = 0;
    while (DialogShows() && ++polls < 200) {
    }
    EXPECT_FALSE(DialogShows());
    // No second dialog follows the one release.
    int shownAgain = 0;
    for (int i = 0; i < 50; ++i)
        shownAgain += DialogShows();
    EXPECT_EQ(shownAgain, 0);
}

TEST_F(DialogEndToEndTest, ShiftInsertPastesDigitsIntoTheHeight)
{
    ASSERT_EQ(
        RunCommand({"sh", "-c", "printf 480 | xclip -selection clipboard >/dev/null 2>&1"}, x_.Display()).exitCode, 0);
    x_.Key("Escape");
    const WindowGeometry dialog = x_.Geometry(x_.WaitForWindow(Dialog));
    x_.MoveTo(dialog.x + 150, dialog.y + 10);
    // From the delay, the first focus: the starting digit, the width, the height.
    for (int i = 0; i < 3; ++i)
        x_.Key("Tab");
    x_.Key("Home");
    x_.Key("shift+Insert");
    Press(x_, dialog, Okay);

    int height = 0;
    for (int polls = 0; polls < 200 && height != 480; ++polls)
        height = x_.Geometry(main_).height - 2 * Band;
    EXPECT_EQ(height, 480);
}

} // namespace
