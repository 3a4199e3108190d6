// SPDX-License-Identifier: MIT
// The real program under Xvfb, used as a person would: its windows found by
// their titles, keys and clicks sent with xdotool, the screen read with xwd.

#include "tests/checks/PictureCheck.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/DialogOnScreen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <regex>
#include <sys/wait.h>

namespace {

class EndToEndTest : public testing::Test {
protected:
    std::string MakeDigits() { return folder_.path().toStdString(); }

    int ExpectPicture(const std::string& pattern, const std::vector<std::uint8_t>& digits, bool inverted)
    {
        return PictureCheck::StartOf(check_.ExpectPicture(pattern, digits, inverted));
    }

    std::vector<std::uint8_t> FoldedFile(const std::string& folder) { return check_.Digits(folder); }

    QTemporaryDir folder_;
    DesktopSession x_;
    PictureCheck check_{x_};
};

TEST_F(EndToEndTest, MissingDigitFileIsReportedThenTheProgramEnds)
{
    x_.StartProgram(folder_.path().toStdString());
    const std::string box = x_.WaitForWindow("^File error$");
    const WindowGeometry geometry = x_.Geometry(box);
    x_.MoveTo(geometry.x + geometry.width / 2, geometry.y + geometry.height / 2);
    x_.Key("Return");
    const int status = x_.WaitForProgram();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(EndToEndTest, PictureMatchesItsDigitsAndIsReversed)
{
    const std::vector<std::uint8_t> digits = FoldedFile(MakeDigits());
    x_.StartProgram(folder_.path().toStdString());
    const int start = ExpectPicture(PictureDone, digits, false);
    EXPECT_GE(start, 1);
    const int reversed = ExpectPicture(ReversalDone, digits, true);
    EXPECT_EQ(reversed, start);
}

TEST_F(EndToEndTest, BothTitlePropertiesShowTheLatestCaption)
{
    FoldedFile(MakeDigits());
    x_.StartProgram(folder_.path().toStdString());
    const std::string main = x_.WaitForWindow(PictureDone);
    // Read together: the next caption comes with the reversal, 10 s later.
    const std::string both = RunCommand({"xprop", "-id", main, "_NET_WM_NAME", "WM_NAME"}, x_.Display()).output;
    std::smatch net, older;
    ASSERT_TRUE(std::regex_search(both, net, std::regex(R"re(_NET_WM_NAME\(UTF8_STRING\) = "([^"]*)")re"))) << both;
    ASSERT_TRUE(std::regex_search(both, older, std::regex(R"re(WM_NAME\(STRING\) = "([^"]*)")re"))) << both;
    EXPECT_TRUE(std::regex_search(net[1].str(), std::regex(PictureDone))) << both;
    EXPECT_EQ(older[1].str(), net[1].str());
}

TEST_F(EndToEndTest, ConfigurationStartsFromATypedDigitResumesAndExits)
{
    const std::vector<std::uint8_t> digits = FoldedFile(MakeDigits());
    x_.StartProgram(folder_.path().toStdString());
    const std::string main = x_.WaitForWindow(PictureDone);
    const WindowGeometry window = x_.Geometry(main);
    auto openDialog = [&] {
        x_.MoveTo(window.x + window.width / 2, window.y + window.height / 2);
        x_.Key("Escape");
        const std::string dialog = x_.WaitForWindow(DialogTitlePattern);
        return x_.Geometry(dialog);
    };

    // Delay time has the focus; Tab reaches the starting digit, Down picks
    // "Specify starting digit", Tab reaches its field.
    WindowGeometry dialog = openDialog();
    x_.MoveTo(dialog.x + 150, dialog.y + 10);
    x_.Key("Tab");
    x_.Key("Down");
    x_.Key("Tab");
    x_.Type("12345");
    Press(x_, dialog, Okay);
    EXPECT_EQ(ExpectPicture(TitlePattern(PaintedCaption(12345)), digits, false), 12345);
    // Its reversal, which the check has run at once; the next picture, from
    // the digits after it, follows.
    const std::string reversed = check_.ExpectPicture(ReversalDone, digits, true);
    EXPECT_EQ(PictureCheck::StartOf(reversed), 12345);

    // "Cancel": the pending reversal comes, after a full new wait.
    dialog = openDialog();
    Press(x_, dialog, Cancel);
    EXPECT_GT(PictureCheck::StartOf(check_.ExpectPicture(ReversalDone, digits, true, reversed)), 12345);

    // "Exit" ends the program.
    dialog = openDialog();
    Press(x_, dialog, Exit);
    const int status = x_.WaitForProgram();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
