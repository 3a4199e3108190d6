// The real program under Xvfb, used as a person would: its windows found by
// their titles, keys and clicks sent with xdotool, the screen read with xwd.

#include "tests/e2e/XSession.h"
#include "tests/support/FoldedDigits.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sys/wait.h>

namespace {

constexpr int Band = 3; // the band between the window's edge and its client area
constexpr int DigitCapacity = 4'000'000;
const std::string PictureDone = "Starting digit # ([0-9]+)     Press ESC to configure$";
const std::string ReversalDone = "Starting digit #([0-9]+) \\(pixels reversed\\)     Press ESC to configure\\.$";

// The digits of the file as the program stores them.
std::vector<std::uint8_t> FoldedFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> values = FoldedDigits(std::string_view(text).substr(0, DigitCapacity)).values;
    values.resize(DigitCapacity + 1, 0);
    return values;
}

// Whether grid pixel (x, y) of a picture starting at `start` on a client area
// `width` pixels wide is black: every line starts a fresh digit and takes
// (width + 1) / 3 digits rounded up; a digit's pixels are its 4-, 2- and 1-bit.
bool Black(const std::vector<std::uint8_t>& digits, int start, int width, int x, int y)
{
    const int perLine = (width + 3) / 3;
    std::int64_t position = static_cast<std::int64_t>(start) + 1 + static_cast<std::int64_t>(y) * perLine + x / 3;
    position = (position - 1) % DigitCapacity + 1;
    return (digits[static_cast<std::size_t>(position)] >> (2 - x % 3)) & 1;
}

// Pixels of the client area that differ from the picture (or its inverse).
int Mismatches(const Screenshot& shot, const WindowGeometry& window, const std::vector<std::uint8_t>& digits, int start,
               bool inverted)
{
    const int width = window.width - 2 * Band, height = window.height - 2 * Band;
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool black = Black(digits, start, width, x, y) != inverted;
            const std::uint32_t expected = black ? 0x000000u : 0xffffffu;
            wrong += shot.At(window.x + Band + x, window.y + Band + y) != expected;
        }
    return wrong;
}

class EndToEndTest : public testing::Test {
protected:
    std::string MakeDigits()
    {
        const std::string file = folder_.filePath("QUENBARROW.DIG").toStdString();
        EXPECT_EQ(RunCommand({QUENBARROW_DIGITS_TOOL, file}).exitCode, 0);
        return file;
    }

    // Waits for a caption matching `pattern`, then for the screen to show
    // the picture that caption names. A repaint may still be under way when
    // the caption changes, so the screen is read again until it matches or
    // the caption moves on.
    int ExpectPicture(const std::string& pattern, const std::vector<std::uint8_t>& digits, bool inverted)
    {
        const std::string window = x_.WaitForWindow(pattern);
        const WindowGeometry geometry = x_.Geometry(window);
        std::smatch match;
        const std::string name = x_.WindowName(window);
        EXPECT_TRUE(std::regex_search(name, match, std::regex(pattern))) << name;
        const int start = std::stoi(match[1]);
        int wrong = -1;
        for (int attempt = 0; attempt < 50 && wrong != 0 && x_.WindowName(window) == name; ++attempt)
            wrong = Mismatches(x_.Grab(), geometry, digits, start, inverted);
        EXPECT_EQ(wrong, 0) << name;
        return start;
    }

    QTemporaryDir folder_;
    XSession x_;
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

TEST_F(EndToEndTest, ConfigurationStartsFromATypedDigitResumesAndExits)
{
    const std::vector<std::uint8_t> digits = FoldedFile(MakeDigits());
    x_.StartProgram(folder_.path().toStdString());
    const std::string main = x_.WaitForWindow(PictureDone);
    const WindowGeometry window = x_.Geometry(main);
    auto openDialog = [&] {
        x_.MoveTo(window.x + window.width / 2, window.y + window.height / 2);
        x_.Key("Escape");
        const std::string dialog = x_.WaitForWindow("^Quenbarrow configuration$");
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
    x_.ClickAt(dialog.x + 48, dialog.y + 340); // "Okay"
    EXPECT_EQ(ExpectPicture("Starting digit # (12345)     Press ESC to configure$", digits, false), 12345);

    // "Cancel": the pending reversal comes, after a full new wait.
    dialog = openDialog();
    x_.ClickAt(dialog.x + 156, dialog.y + 340);
    EXPECT_EQ(ExpectPicture(ReversalDone, digits, true), 12345);

    // "Exit" ends the program.
    dialog = openDialog();
    x_.ClickAt(dialog.x + 256, dialog.y + 340);
    const int status = x_.WaitForProgram();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
