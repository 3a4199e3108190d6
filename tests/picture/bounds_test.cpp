// SPDX-License-Identifier: MIT
// How the passes stay inside the tables: CellColours grows when a fit needs
// more; reads and starts past digit 4,000,000 wrap to the first digits
// (start S reads from S + 1, a start is kept in 0..3,999,999); the random span
// falls back on the digits a picture reads when the grid has 4,000,000 cells
// or more.

#include "tests/picture/PictureFixture.h"

#include <ostream>
#include <set>

namespace {

using BoundsTest = PictureFixture;

bool IsLetter(char c) { return c == 'B' || c == 'W'; }

std::string Bits(int digit)
{
    std::string letters;
    for (int bit = 2; bit >= 0; --bit)
        letters += ((digit >> bit) & 1) ? 'B' : 'W';
    return letters;
}

// --- CellColours grows --------------------------------------------------------

TEST_F(BoundsTest, AFitWiderThanTheMatrixGrowsItKeepingItsLetters)
{
    StartAt(30, 20);
    ASSERT_EQ(CellColours.Columns(), 2001);
    ASSERT_EQ(CellColours.Lines(), 2001);
    CellColours(0, 0) = 'W';
    CellColours(5, 7) = 'B';
    CellColours(1234, 1999) = 'B';
    CellColours(2000, 0) = 'W';
    CellColours(2000, 2000) = 'W';

    // The passes write column P and lines L and L + 1.
    ResizeClient(2100, 300);
    EXPECT_GE(CellColours.Columns(), 2101);
    EXPECT_GE(CellColours.Lines(), 2001) << "the matrix never shrinks";
    EXPECT_EQ(CellColours(0, 0), 'W');
    EXPECT_EQ(CellColours(5, 7), 'B');
    EXPECT_EQ(CellColours(1234, 1999), 'B');
    EXPECT_EQ(CellColours(2000, 0), 'W');
    EXPECT_EQ(CellColours(2000, 2000), 'W');
    EXPECT_EQ(CellColours(2100, 0), '\0');
    EXPECT_EQ(CellColours(2100, 2000), '\0');
    // The fit's repaint shows the letters across the whole width.
    Application->ProcessMessages();
    QImage canvas = Canvas();
    ASSERT_EQ(canvas.size(), QSize(2100, 300));
    EXPECT_TRUE(IsWhite(canvas, 0, 0));
    EXPECT_TRUE(IsWhite(canvas, 2000, 0));
    EXPECT_FALSE(IsWhite(canvas, 2050, 0));

    // A picture and a reversal at that size stay inside the matrix.
    Advance(100);
    EXPECT_TRUE(IsLetter(CellColours(2099, 299)));
    EXPECT_TRUE(IsLetter(CellColours(2100, 0)));
    EXPECT_TRUE(IsLetter(CellColours(2100, 300)));
    EXPECT_TRUE(IsLetter(CellColours(0, 301))); // the partial line
    canvas = Canvas();
    EXPECT_EQ(IsWhite(canvas, 2099, 299), CellColours(2099, 299) == 'W');
    const char corner = CellColours(2100, 300);
    Advance(10000);
    EXPECT_EQ(CellColours(2100, 300), corner == 'B' ? 'W' : 'B');

    // Taller than the matrix: more lines, and the columns are kept.
    const char outside = CellColours(2100, 0);
    ResizeClient(300, 2000);
    EXPECT_GE(CellColours.Columns(), 2101);
    EXPECT_GE(CellColours.Lines(), 2002);
    EXPECT_EQ(CellColours(2100, 0), outside);
    EXPECT_EQ(CellColours(1234, 1999), 'B');
    EXPECT_EQ(CellColours(2000, 2000), 'W');
    EXPECT_EQ(CellColours(0, 2001), '\0');
    Advance(100);
    EXPECT_TRUE(IsLetter(CellColours(300, 2000)));
    EXPECT_TRUE(IsLetter(CellColours(0, 2001)));
    const char bottom = CellColours(300, 2000);
    Advance(10000);
    EXPECT_EQ(CellColours(300, 2000), bottom == 'B' ? 'W' : 'B');
}

// --- Reads and starts past digit 4,000,000 -----------------------------------

TEST_F(BoundsTest, ReadsPastTheLastDigitWrapToTheFirst)
{
    StartAt(2, 2); // one digit a line: 4 digits a picture
    SetDigits(3'999'999, {7, 5});
    SetDigits(1, {2, 6, 1, 4, 0, 0, 3});
    SpecifyStart(3'999'998);
    RecordCaptions();

    Advance(100);

    EXPECT_EQ(LettersOnLine(0, 3), Bits(7)); // DigitStore[3,999,999]
    EXPECT_EQ(LettersOnLine(1, 3), Bits(5)); // DigitStore[4,000,000]
    EXPECT_EQ(LettersOnLine(2, 3), Bits(2)); // DigitStore[1]
    EXPECT_EQ(LettersOnLine(3, 3), Bits(6)); // DigitStore[2]
    EXPECT_EQ(ShownStartDigit, 3'999'998);
    EXPECT_EQ(captions_.back(), PaintedCaption(3'999'998));
    EXPECT_EQ(StartDigit, 2);

    // The next picture goes on from there: 2 + L x P = 6, reading from 7.
    Form1->Timer2.SetEnabled(false);
    Form1->Timer1.SetInterval(10);
    Form1->Timer1.SetEnabled(true);
    Advance(10);
    EXPECT_EQ(ShownStartDigit, 6);
    EXPECT_EQ(captions_.back(), PaintedCaption(6));
    EXPECT_EQ(LettersOnLine(0, 3), Bits(3)); // DigitStore[7]
    EXPECT_EQ(StartDigit, 10);
}

TEST_F(BoundsTest, ALineRunningOverTheLastDigitGoesOnWithTheFirst)
{
    StartAt(20, 1); // seven digits a line
    SetDigits(3'999'996, {1, 2, 3, 4, 5});
    SetDigits(1, {6, 7, 0, 1, 2, 3, 4, 5, 6, 7});
    SpecifyStart(3'999'995);

    Advance(100);

    EXPECT_EQ(LettersOnLine(0, 21), Bits(1) + Bits(2) + Bits(3) + Bits(4) + Bits(5) + Bits(6) + Bits(7));
    EXPECT_EQ(LettersOnLine(1, 21), Bits(0) + Bits(1) + Bits(2) + Bits(3) + Bits(4) + Bits(5) + Bits(6));
    EXPECT_EQ(LettersOnLine(2, 3), Bits(7)); // the partial line
    EXPECT_EQ(StartDigit, 10);
}

struct WrapCase {
    const char* name;
    std::int32_t startDigit, startOffset;
    std::int32_t shown; // the true start the caption names
    std::int32_t first, second, third; // the positions read
};

std::ostream& operator<<(std::ostream& out, const WrapCase& c) { return out << c.name; }

class StartWrapTest : public PictureFixture, public testing::WithParamInterface<WrapCase> { };

TEST_P(StartWrapTest, TheStartIsKeptInZeroTo3999999AndReadsFromTheNextDigit)
{
    const WrapCase& c = GetParam();
    StartAt(5, 0); // two digits on line 0, one on the partial line
    DigitStore.fill(0);
    DigitStore[static_cast<std::size_t>(c.first)] = 6;
    DigitStore[static_cast<std::size_t>(c.second)] = 3;
    DigitStore[static_cast<std::size_t>(c.third)] = 5;
    SpecifyStart(c.startDigit, c.startOffset);
    RecordCaptions();

    Advance(100);

    EXPECT_EQ(ShownStartDigit, c.shown);
    EXPECT_EQ(captions_.back(), PaintedCaption(c.shown));
    EXPECT_EQ(LettersOnLine(0, 6), Bits(6) + Bits(3));
    EXPECT_EQ(LettersOnLine(1, 3), Bits(5));
    EXPECT_EQ(StartDigit, c.third);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StartWrapTest,
    testing::Values(WrapCase{"LastStartReadsTheLastDigitThenTheFirst", 3'999'999, 0, 3'999'999, 4'000'000, 1, 2},
                    WrapCase{"ReadingReachesTheLastDigit", 3'999'997, 0, 3'999'997, 3'999'998, 3'999'999, 4'000'000},
                    WrapCase{"Start4000000IsStartZero", 3'999'999, 1, 0, 1, 2, 3},
                    WrapCase{"OffsetPastTheEnd", 3'999'990, 20, 10, 11, 12, 13},
                    WrapCase{"OffsetOfAWholeRound", 0, 4'000'000, 0, 1, 2, 3},
                    WrapCase{"LargeOffset", 2'500'000, 3'000'000, 1'500'000, 1'500'001, 1'500'002, 1'500'003}),
    [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

// --- The random span -----------------------------------------------------------

TEST_F(BoundsTest, RandomSpanOfOneStartsEveryPictureAtDigitOne)
{
    StartAt(2001, 1999); // 3,999,999 cells: span 1
    for (int picture = 0; picture < 2; ++picture) {
        StartOffset = 777;
        Form1->Timer1Timer();
        EXPECT_EQ(ShownStartDigit, 1);
        EXPECT_EQ(StartDigit, 1 + ExpectedPicture(2001, 1999).DigitsRead());
    }
}

struct FallbackCase {
    const char* name;
    int width, height;
};

std::ostream& operator<<(std::ostream& out, const FallbackCase& c) { return out << c.name; }

class RandomFallbackTest : public PictureFixture, public testing::WithParamInterface<FallbackCase> { };

// With 4,000,000 cells or more the span by cells is 0 or less: the span is
// 4,000,000 less the digits one picture reads, so a picture never reads
// past the last digit.
TEST_P(RandomFallbackTest, SpanIsTheDigitsLeftAfterOnePicture)
{
    const FallbackCase& c = GetParam();
    StartAt(c.width, c.height);
    const std::int64_t D = ExpectedPicture(c.width, c.height).DigitsRead();
    const std::int64_t span = 4'000'000 - D;
    ASSERT_GE(static_cast<std::int64_t>(c.width) * c.height, 4'000'000);
    std::set<std::int32_t> starts;
    for (int picture = 0; picture < 3; ++picture) {
        SCOPED_TRACE(picture);
        Form1->Timer1Timer();
        starts.insert(ShownStartDigit);
        EXPECT_GE(ShownStartDigit, 1);
        EXPECT_LE(ShownStartDigit, span);
        EXPECT_EQ(StartDigit, ShownStartDigit + D) << "no read wrapped past the last digit";
        EXPECT_EQ(Form1->Caption(), PaintedCaption(ShownStartDigit));
    }
    // The span is large: three pictures on one start would mean no span at
    // all (a chance of about 1 in span squared).
    EXPECT_GT(starts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomFallbackTest,
                         testing::Values(FallbackCase{"Exactly4000000Cells", 2000, 2000},
                                         FallbackCase{"LargeScreen", 3840, 2160}),
                         [](const testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

} // namespace
