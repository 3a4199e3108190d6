// SPDX-License-Identifier: MIT
// The reversal pass: Timer2Timer.

#include "tests/picture/PictureFixture.h"

namespace {

using ReversalTest = PictureFixture;

char Flipped(char letter) { return letter == 'B' ? 'W' : 'B'; }

// A letter for every entry, 'B', 'W', never written and something else.
char PatternLetter(std::int32_t column, std::int32_t line)
{
    static const char letters[] = {'B', 'W', '\0', 'B', 'x', 'W', 'W'};
    return letters[(column * 3 + line * 5) % 7];
}

TEST_F(ReversalTest, FlipsEveryPositionOfLPlusOneLinesOfPPlusOnePositionsWithItsCaptions)
{
    StartAt(4, 3);
    Advance(100); // a picture; Timer2 now waits to reverse it
    ASSERT_TRUE(Form1->Timer2.Enabled());
    for (std::int32_t column = 0; column < 7; ++column)
        for (std::int32_t line = 0; line < 6; ++line)
            CellColours(column, line) = PatternLetter(column, line);
    RepaintGrid();
    const QImage before = Canvas();
    ShownStartDigit = 4321;
    ReverseDelay = 20000;
    CellsDrawn = 3;

    WatchDrawing();
    RecordCaptions();
    std::vector<bool> canvasUnchanged;
    std::vector<std::int32_t> drawCallsAtCaption;
    onCaption_ = [&](const std::string&) {
        canvasUnchanged.push_back(CanvasEquals(before));
        drawCallsAtCaption.push_back(drawCalls_);
    };
    std::string captionAtFirstDraw;
    bool timer1OnAtFirstDraw = false;
    beforeEachDraw_ = [&] {
        if (drawCalls_ == 1) {
            captionAtFirstDraw = Form1->Caption();
            timer1OnAtFirstDraw = Form1->Timer1.Enabled();
        }
    };

    Advance(10000);

    // Lines 0 to L, each named by its index, L always the total; no blank
    // after "#".
    EXPECT_EQ(captions_, (std::vector<std::string>{ReversingCaption(4321, 0, 3), ReversingCaption(4321, 1, 3),
                                                   ReversingCaption(4321, 2, 3), ReversingCaption(4321, 3, 3),
                                                   ReversedCaption(4321)}));
    // Positions 0 to P on lines 0 to L are flipped, the rest left alone.
    for (std::int32_t column = 0; column < 7; ++column)
        for (std::int32_t line = 0; line < 6; ++line) {
            const char was = PatternLetter(column, line);
            EXPECT_EQ(CellColours(column, line), column <= 4 && line <= 3 ? Flipped(was) : was)
                << "column " << column << ", line " << line;
        }
    // Nothing is drawn during the loops; the inverted picture is drawn in the
    // final pump, after the final caption.
    EXPECT_EQ(canvasUnchanged, std::vector<bool>(5, true));
    EXPECT_EQ(drawCallsAtCaption, std::vector<std::int32_t>(5, 0));
    EXPECT_EQ(captionAtFirstDraw, ReversedCaption(4321));
    EXPECT_TRUE(timer1OnAtFirstDraw) << "Timer1 is armed before the final pump";
    EXPECT_EQ(drawCalls_, 12) << "the grid's 4 x 3 cells, drawn once";
    const QImage after = Canvas();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(IsWhite(after, x, y), CellColours(x, y) == 'W') << x << ", " << y;

    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), PaintDelay);
    EXPECT_FALSE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Timer2.Interval(), 20000); // ReverseDelay, for the next arming
    EXPECT_EQ(CellsDrawn, 0); // 12 cells redrawn: pumps after 6 and after 12
}

TEST_F(ReversalTest, RestartsTheBatchCountBeforeTheRedraw)
{
    StartAt(4, 3); // RepaintBatch 3 x 2 = 6
    Advance(100);
    WatchDrawing();
    std::vector<std::int32_t> pumpedAt;
    beforeEachDraw_ = [this, &pumpedAt] {
        const std::int32_t call = drawCalls_;
        PostedCall::Post([this, &pumpedAt, call] {
            if (drawDepth_ > 0 && drawCalls_ == call)
                pumpedAt.push_back(call);
        });
    };
    CellsDrawn = 5; // without the restart the redraw would pump after one cell

    Form1->Timer2Timer();

    ASSERT_EQ(drawCalls_, 12);
    EXPECT_EQ(pumpedAt, (std::vector<std::int32_t>{6, 12}));
}

TEST_F(ReversalTest, TwoPassesRestoreABlackAndWhitePicture)
{
    StartAt(5, 4);
    Advance(100);
    const std::string picture = LetterRegion(6, 5);
    const QImage canvas = Canvas();
    Form1->Timer2Timer();
    EXPECT_FALSE(CanvasEquals(canvas));
    Form1->Timer2Timer();
    EXPECT_EQ(LetterRegion(6, 5), picture);
    EXPECT_TRUE(CanvasEquals(canvas));
}

TEST_F(ReversalTest, Grid800By600Visits601LinesOf801Positions)
{
    StartAt(800, 600);
    FillLetters(802, 602, 'W');
    ShownStartDigit = 77;
    RecordCaptions();

    Form1->Timer2Timer();

    ASSERT_EQ(captions_.size(), 602u);
    for (std::int32_t line = 0; line <= 600; ++line)
        ASSERT_EQ(captions_[static_cast<std::size_t>(line)], ReversingCaption(77, line, 600));
    EXPECT_EQ(captions_.back(), ReversedCaption(77));

    std::int64_t flipped = 0;
    for (std::int32_t column = 0; column < 802; ++column)
        for (std::int32_t line = 0; line < 602; ++line)
            flipped += CellColours(column, line) == 'B';
    EXPECT_EQ(flipped, 601 * 801);
    // The column and the line that the grid does not show are flipped too.
    EXPECT_EQ(CellColours(800, 0), 'B');
    EXPECT_EQ(CellColours(0, 600), 'B');
    EXPECT_EQ(CellColours(800, 600), 'B');
    EXPECT_EQ(CellColours(801, 600), 'W');
    EXPECT_EQ(CellColours(800, 601), 'W');
}

TEST_F(ReversalTest, EmptyClientAreaFlipsOneEntry)
{
    StartAt(0, 0);
    FillLetters(3, 3, 'W');
    ShownStartDigit = 5;
    RecordCaptions();

    Form1->Timer2Timer();

    EXPECT_EQ(captions_, (std::vector<std::string>{ReversingCaption(5, 0, 0), ReversedCaption(5)}));
    EXPECT_EQ(CellColours(0, 0), 'B');
    EXPECT_EQ(CellColours(1, 0), 'W');
    EXPECT_EQ(CellColours(0, 1), 'W');
}

TEST_F(ReversalTest, AResizeHandledInTheFirstPumpSetsTheLoopsBounds)
{
    StartAt(4, 3);
    Advance(100);
    FillLetters(8, 6, 'W');
    ShownStartDigit = 9;
    RecordCaptions();
    // The resize arrives just as the reversal starts: its first pump handles it.
    auto reverse = Form1->Timer2.OnTimer;
    Form1->Timer2.OnTimer = [this, reverse] {
        PostedCall::Post([this] { ResizeClient(6, 2); });
        reverse();
    };

    Advance(10000);

    EXPECT_EQ(captions_, (std::vector<std::string>{ReversingCaption(9, 0, 2), ReversingCaption(9, 1, 2),
                                                   ReversingCaption(9, 2, 2), ReversedCaption(9)}));
    for (std::int32_t column = 0; column < 8; ++column)
        for (std::int32_t line = 0; line < 6; ++line)
            EXPECT_EQ(CellColours(column, line), column <= 6 && line <= 2 ? 'B' : 'W') << column << ", " << line;
    // The fit armed Timer1 for 100 ms; the pass's arming leaves it alone.
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 100);
}

TEST_F(ReversalTest, WithTheStopFlagThePassSwitchesBothTimersOffAndChangesNothingElse)
{
    StartAt(4, 3);
    Advance(100);
    ASSERT_TRUE(Form1->Timer2.Enabled());
    ASSERT_EQ(Form1->Timer2.Interval(), 10000);
    Form1->Timer1.SetInterval(60000);
    Form1->Timer1.SetEnabled(true);
    const std::string letters = LetterRegion(6, 6);
    const QImage canvas = Canvas();
    const std::string caption = Form1->Caption();
    ReverseDelay = 20000;
    CellsDrawn = 4;
    StopFlag = true;

    Advance(10000);

    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Timer2.Interval(), 10000);
    EXPECT_EQ(CellsDrawn, 4);
    EXPECT_EQ(Form1->Caption(), caption);
    EXPECT_EQ(LetterRegion(6, 6), letters);
    EXPECT_TRUE(CanvasEquals(canvas));
    // No picture follows.
    Advance(120000);
    EXPECT_EQ(Form1->Caption(), caption);
}

} // namespace
