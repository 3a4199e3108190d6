// SPDX-License-Identifier: MIT
// The picture painter: LoadGrid1 with increment, run by Timer1.

#include "tests/picture/PictureFixture.h"

#include <ostream>

namespace {

using PainterTest = PictureFixture;

// A worked example: client area 4 x 2, specified start 100,
// DigitStore[101..107] = 5, 6, 1, 7, 2, 0, 3.
TEST_F(PainterTest, WorkedExample)
{
    StartAt(4, 2);
    SetDigits(101, {5, 6, 1, 7, 2, 0, 3});
    SpecifyStart(100);
    // White on the grid, '?' just outside it: the painter's writes show.
    FillLetters(6, 5, '?');
    FillLetters(4, 2, 'W');
    RepaintGrid();
    const QImage before = Canvas();
    CellsDrawn = 9;
    PaintDelay = 30000;

    WatchDrawing();
    RecordCaptions();
    std::vector<bool> canvasUnchanged;
    std::vector<std::int32_t> drawCallsAtCaption;
    std::vector<std::int32_t> cellsDrawnAtCaption;
    onCaption_ = [&](const std::string&) {
        canvasUnchanged.push_back(CanvasEquals(before));
        drawCallsAtCaption.push_back(drawCalls_);
        cellsDrawnAtCaption.push_back(CellsDrawn);
    };
    // What the final pump finds when it draws the first cell.
    std::string captionAtFirstDraw;
    bool timer2OnAtFirstDraw = false;
    beforeEachDraw_ = [&] {
        if (drawCalls_ == 1) {
            captionAtFirstDraw = Form1->Caption();
            timer2OnAtFirstDraw = Form1->Timer2.Enabled();
        }
    };

    Advance(100); // the fit's 100 ms: Timer1 runs the painter

    EXPECT_EQ(captions_, (std::vector<std::string>{LineCaption(100, 1, 2), LineCaption(100, 2, 2),
                                                   LineCaption(100, 3, 2), PaintedCaption(100)}));
    // Line 0 shows no progress caption; line 3 is the partial line.
    EXPECT_EQ(LettersOnLine(0, 6), "BWBBB?");
    EXPECT_EQ(LettersOnLine(1, 6), "WWBBB?");
    EXPECT_EQ(LettersOnLine(2, 6), "WBWWW?"); // outside the grid
    EXPECT_EQ(LettersOnLine(3, 6), "WBB???"); // partial, outside the grid
    EXPECT_EQ(LettersOnLine(4, 6), "??????");

    EXPECT_EQ(ShownStartDigit, 100);
    EXPECT_EQ(ReadPosition, 107);
    EXPECT_EQ(StartDigit, 107);
    EXPECT_EQ(StartOffset, 8);
    EXPECT_EQ(CurrentLine, 3);
    EXPECT_EQ(CurrentPixel, 2);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 30000); // PaintDelay, for after the reversal
    EXPECT_TRUE(Form1->Timer2.Enabled());

    // Nothing is drawn until the final pump: every caption, the final one
    // included, came while the canvas still showed the picture before.
    EXPECT_EQ(canvasUnchanged, std::vector<bool>(4, true));
    EXPECT_EQ(drawCallsAtCaption, std::vector<std::int32_t>(4, 0));
    EXPECT_EQ(cellsDrawnAtCaption[0], 0) << "the painter restarts the batch count";
    EXPECT_EQ(captionAtFirstDraw, PaintedCaption(100));
    EXPECT_TRUE(timer2OnAtFirstDraw) << "Timer2 is armed before the final pump";
    EXPECT_EQ(drawCalls_, 8) << "the grid's 4 x 2 cells, drawn once";

    // The final pump drew the grid: row 0 B W B B, row 1 W W B B.
    const QImage after = Canvas();
    const char* rows[] = {"BWBB", "WWBB"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(IsWhite(after, x, y), rows[y][x] == 'W') << x << ", " << y;

    // The next picture in the same mode and size starts at 107 + 8 = 115 and
    // reads from DigitStore[116]; the one after at 130, reading from 131.
    SetDigits(115, {0, 7, 1});
    SetDigits(130, {0, 4, 2});
    captions_.clear();
    onCaption_ = nullptr;
    Form1->Timer2.SetEnabled(false);
    Form1->Timer1.SetInterval(10);
    Form1->Timer1.SetEnabled(true);
    Advance(10);
    EXPECT_EQ(ShownStartDigit, 115);
    EXPECT_EQ(captions_.front(), LineCaption(115, 1, 2));
    EXPECT_EQ(captions_.back(), PaintedCaption(115));
    EXPECT_EQ(LettersOnLine(0, 5), "BBBWW"); // 7, then the 4- and 2-bit of 1
    EXPECT_EQ(StartDigit, 122);

    Form1->Timer2.SetEnabled(false);
    Form1->Timer1.SetInterval(10);
    Form1->Timer1.SetEnabled(true);
    Advance(10);
    EXPECT_EQ(ShownStartDigit, 130);
    EXPECT_EQ(captions_.back(), PaintedCaption(130));
    EXPECT_EQ(LettersOnLine(0, 5), "BWWWB"); // 4, then the 4- and 2-bit of 2
    EXPECT_EQ(StartDigit, 137);
}

// --- Geometry ----------------------------------------------------------------

struct GeometryCase {
    const char* name;
    int P, L;
};

std::ostream& operator<<(std::ostream& out, const GeometryCase& c) { return out << c.name; }

class PainterGeometryTest : public PictureFixture, public testing::WithParamInterface<GeometryCase> { };

// Digit k read by a picture that starts at 500: every value 0 to 7 turns up.
int DigitRead(std::int32_t k) { return (k * 3 + 5) % 8; }

TEST_P(PainterGeometryTest, PictureFollowsTheLayoutRules)
{
    const GeometryCase& c = GetParam();
    StartAt(c.P, c.L);
    std::vector<int> digits;
    for (std::int32_t k = 0; k < 64; ++k)
        digits.push_back(DigitRead(k));
    SetDigits(501, digits);
    SpecifyStart(500);
    FillLetters(c.P + 3, c.L + 4, '?');
    RecordCaptions();

    Advance(100);

    const PictureLetters expected = WorkOutPicture(c.P, c.L, DigitRead);
    EXPECT_EQ(expected.digitsRead, ExpectedPicture(c.P, c.L).DigitsRead());
    for (std::int32_t line = 0; line < c.L + 4; ++line)
        for (std::int32_t column = 0; column < c.P + 3; ++column) {
            const auto letter = expected.letters.find({column, line});
            EXPECT_EQ(CellColours(column, line), letter == expected.letters.end() ? '?' : letter->second)
                << "column " << column << ", line " << line;
        }

    std::vector<std::string> captions;
    for (std::int32_t line = 1; line <= c.L + 1; ++line)
        captions.push_back(LineCaption(500, line, c.L));
    captions.push_back(PaintedCaption(500));
    EXPECT_EQ(captions_, captions);

    EXPECT_EQ(ShownStartDigit, 500);
    EXPECT_EQ(StartDigit, 500 + expected.digitsRead);
    EXPECT_EQ(StartOffset, c.L * c.P);
    EXPECT_EQ(CurrentLine, c.L + 1);
    EXPECT_LE(CurrentPixel, 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PainterGeometryTest,
                         testing::Values(GeometryCase{"ZeroPixelsPerLine", 0, 3}, GeometryCase{"OnePixelPerLine", 1, 2},
                                         GeometryCase{"TwoPixelsPerLine", 2, 2}, GeometryCase{"NoLines", 4, 0},
                                         GeometryCase{"EmptyClientArea", 0, 0}, GeometryCase{"WholeDigitsOnly", 5, 1},
                                         GeometryCase{"OneBitDropped", 6, 2}, GeometryCase{"TwoBitsDropped", 7, 3}),
                         [](const testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

// Narrow pictures worked out by hand, independent of the layout above: with
// no pixel per line a line is the 4-bit of one digit; with one, the 1-bit of
// every digit is dropped; with two, a line is one whole digit. The partial
// line after the last is written too, and nothing below it ('?').
struct NarrowCase {
    const char* name;
    int width, height;
    std::vector<int> digits; // from position 11; the picture starts at 10
    std::vector<std::string> lines;
    std::int32_t startAfter;
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.name; }

class NarrowPictureTest : public PictureFixture, public testing::WithParamInterface<NarrowCase> { };

TEST_P(NarrowPictureTest, TakesTheBitsThatFitTheLine)
{
    const NarrowCase& c = GetParam();
    StartAt(c.width, c.height);
    SetDigits(11, c.digits);
    SpecifyStart(10);
    const auto columns = static_cast<std::int32_t>(c.lines[0].size());
    FillLetters(columns, static_cast<std::int32_t>(c.lines.size()), '?');
    Advance(100);
    for (std::size_t line = 0; line < c.lines.size(); ++line)
        EXPECT_EQ(LettersOnLine(static_cast<std::int32_t>(line), columns), c.lines[line]) << "line " << line;
    EXPECT_EQ(StartDigit, c.startAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, NarrowPictureTest,
    testing::Values(NarrowCase{"ZeroPixelsPerLine", 0, 3, {4, 3, 7, 0, 5, 6}, {"B", "W", "B", "W", "B", "?"}, 15},
                    NarrowCase{"OnePixelPerLine", 1, 1, {5, 2, 3, 6}, {"BW?", "WB?", "WB?", "???"}, 13},
                    NarrowCase{"TwoPixelsPerLine", 2, 1, {5, 2, 3, 6}, {"BWB?", "WBW?", "WBB?", "????"}, 13}),
    [](const testing::TestParamInfo<NarrowCase>& info) { return std::string(info.param.name); });

TEST_F(PainterTest, LineCountZeroPaintsLineZeroAndThePartialLine)
{
    StartAt(4, 0);
    SetDigits(21, {7, 0, 5});
    SpecifyStart(20);
    FillLetters(6, 3, '?');
    RecordCaptions();
    Advance(100);
    EXPECT_EQ(captions_, (std::vector<std::string>{LineCaption(20, 1, 0), PaintedCaption(20)}));
    EXPECT_EQ(LettersOnLine(0, 6), "BBBWW?");
    EXPECT_EQ(LettersOnLine(1, 6), "BWB???");
    EXPECT_EQ(LettersOnLine(2, 6), "??????");
    EXPECT_EQ(StartDigit, 23);
}

// --- Where a picture starts --------------------------------------------------

TEST_F(PainterTest, SpecifiedStartZeroReadsTheFirstDigitOfTheFile)
{
    StartAt(2, 0);
    SpecifyStart(0);
    RecordCaptions();
    Advance(100);
    // The file begins 3, 1, 4.
    EXPECT_EQ(LettersOnLine(0, 3), "WBB");
    EXPECT_EQ(LettersOnLine(1, 3), "WWB");
    EXPECT_EQ(ShownStartDigit, 0);
    EXPECT_EQ(captions_.back(), PaintedCaption(0));
    EXPECT_EQ(StartDigit, 2);
}

TEST_F(PainterTest, EachFollowingStartLeavesAGapOfLTimesPDigits)
{
    StartAt(3, 2);
    SpecifyStart(1000, 0);
    const std::int64_t D = ExpectedPicture(3, 2).DigitsRead(); // 7
    const std::int32_t gap = 3 * 2;
    std::int32_t shown = 1000;
    for (int picture = 0; picture < 4; ++picture) {
        Form1->Timer2.SetEnabled(false);
        Form1->Timer1.SetInterval(10);
        Form1->Timer1.SetEnabled(true);
        Advance(10);
        EXPECT_EQ(ShownStartDigit, shown) << "picture " << picture;
        EXPECT_EQ(StartDigit, shown + D);
        shown += static_cast<std::int32_t>(D) + gap;
    }
}

// Random start on a grid of 2000 x 1999 cells: the span is 4,000,000 -
// 3,998,000 = 2000, so every start lies in 1..2000 and the first digit read
// in 2..2001.
TEST_F(PainterTest, RandomStartReadsFromPositionTwoToSpanPlusOne)
{
    StartAt(2000, 1999);
    ASSERT_TRUE(RandomStart);
    for (std::int32_t p = 1; p <= 2100; ++p)
        DigitStore[p] = static_cast<std::uint8_t>((p * 5 + 3) % 8);
    const std::int64_t D = ExpectedPicture(2000, 1999).DigitsRead();
    for (int picture = 0; picture < 4; ++picture) {
        SCOPED_TRACE(picture);
        StartOffset = 12345; // a random pick sets it to 0 first
        Form1->Timer1Timer();
        ASSERT_GE(ShownStartDigit, 1);
        ASSERT_LE(ShownStartDigit, 2000);
        EXPECT_EQ(StartDigit, ShownStartDigit + D);
        EXPECT_EQ(StartOffset, 2000 * 1999);
        // The first two digits of line 0 are DigitStore[Shown + 1], [Shown + 2].
        for (int k = 0; k < 2; ++k) {
            const int digit = DigitStore[ShownStartDigit + 1 + k];
            for (int bit = 0; bit < 3; ++bit)
                EXPECT_EQ(CellColours(k * 3 + bit, 0), ExpectedPicture::Letter(digit, k * 3 + bit));
        }
        EXPECT_EQ(Form1->Caption(), PaintedCaption(ShownStartDigit));
    }
}

TEST_F(PainterTest, RandomStartOnASmallGridStaysWithinTheSpan)
{
    StartAt(4, 2);
    const std::int32_t span = 4'000'000 - 4 * 2;
    for (int picture = 0; picture < 20; ++picture) {
        Form1->Timer1Timer();
        EXPECT_GE(ShownStartDigit, 1);
        EXPECT_LE(ShownStartDigit, span);
    }
}

// --- The stop flag -------------------------------------------------------------

TEST_F(PainterTest, WithTheStopFlagThePainterChangesNothing)
{
    StartAt(4, 2);
    Advance(100);
    const std::int32_t startDigit = StartDigit, startOffset = StartOffset, shown = ShownStartDigit;
    const std::int32_t readPosition = ReadPosition, line = CurrentLine, pixel = CurrentPixel;
    const std::string caption = Form1->Caption();
    const std::string line0 = LettersOnLine(0, 5);
    const QImage canvas = Canvas();
    CellsDrawn = 3;
    PaintDelay = 20000;
    StopFlag = true;

    int firings = 0;
    auto timer1 = Form1->Timer1.OnTimer;
    Form1->Timer1.OnTimer = [&firings, timer1] {
        ++firings;
        timer1();
    };
    Form1->Timer1.SetInterval(100);
    Form1->Timer1.SetEnabled(true);
    Advance(350);

    EXPECT_EQ(firings, 3);
    // Still on: every firing does nothing.
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 100);
    EXPECT_TRUE(Form1->Timer2.Enabled());
    EXPECT_EQ(StartDigit, startDigit);
    EXPECT_EQ(StartOffset, startOffset);
    EXPECT_EQ(ShownStartDigit, shown);
    EXPECT_EQ(ReadPosition, readPosition);
    EXPECT_EQ(CurrentLine, line);
    EXPECT_EQ(CurrentPixel, pixel);
    EXPECT_EQ(CellsDrawn, 3);
    EXPECT_EQ(Form1->Caption(), caption);
    EXPECT_EQ(LettersOnLine(0, 5), line0);
    EXPECT_TRUE(CanvasEquals(canvas));
}

} // namespace
