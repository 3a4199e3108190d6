// SPDX-License-Identifier: MIT
// The drawing surface: the fit (ResizeForm, FormResize), the draw
// handler StringGrid1DrawCell with its message pump every RepaintBatch cells,
// and touching a cell.

#include "tests/picture/PictureFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <ostream>

namespace {

using DrawingSurfaceTest = PictureFixture;

// --- The fit -----------------------------------------------------------------

struct FitCase {
    const char* name;
    int width, height;
    // Comes out as (width - 1) x (height - 1), negative when just one side is 0: 5 x 0 gives 4 x
    // -1 = -4, while 0 x 0 gives -1 x -1 = 1.
    std::int32_t repaintBatch;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const FitCase& c) { return out << c.name; }

class FitTest : public PictureFixture, public testing::WithParamInterface<FitCase> { };

TEST_P(FitTest, GridTakesTheClientAreaOneCellPerPixel)
{
    const FitCase& c = GetParam();
    StartAt(30, 20);
    for (std::int32_t column = 0; column < 40; ++column)
        CellColours(column, column % 7) = (column % 3) ? 'W' : 'B';
    const std::string lettersBefore = LetterRegion(40, 8);
    // Puts both timers in the opposite state to the one a fit leaves, so the checks on them below
    // cannot pass on what StartAt set up.
    Form1->Timer1.SetEnabled(false);
    Form1->Timer2.SetInterval(10000);
    Form1->Timer2.SetEnabled(true);
    PauseState = 2; // a fit arms Timer1 whatever the pause state

    ResizeClient(c.width, c.height);

    EXPECT_EQ(Form1->ClientWidth(), c.width);
    EXPECT_EQ(Form1->ClientHeight(), c.height);
    EXPECT_EQ(PixelsPerLine, c.width);
    EXPECT_EQ(LineCount, c.height);
    EXPECT_EQ(Form1->StringGrid1.Width(), c.width);
    EXPECT_EQ(Form1->StringGrid1.Height(), c.height);
    // The platform keeps at least one column and one row.
    EXPECT_EQ(Form1->StringGrid1.ColCount(), std::max(c.width, 1));
    EXPECT_EQ(Form1->StringGrid1.RowCount(), std::max(c.height, 1));
    EXPECT_EQ(RepaintBatch, c.repaintBatch);
    EXPECT_TRUE(Form1->StringGrid1.Visible());
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 100);
    EXPECT_FALSE(Form1->Timer2.Enabled());
    // A fit does not clear the letters.
    EXPECT_EQ(LetterRegion(40, 8), lettersBefore);
    // With a side of 0 the grid still keeps one column or row, so the canvas is compared with the
    // client size only when both sides are positive.
    if (c.width > 0 && c.height > 0) {
        EXPECT_EQ(Canvas().width(), c.width);
        EXPECT_EQ(Canvas().height(), c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FitTest,
                         testing::Values(FitCase{"TenByFive", 10, 5, 36}, FitCase{"OnePixelWide", 1, 5, 0},
                                         FitCase{"TwoByTwo", 2, 2, 1},
                                         // 0 wide: PixelsPerLine 0, one column kept, batch 1 - LineCount
                                         FitCase{"ZeroWide", 0, 7, 1 - 7}, FitCase{"ZeroHigh", 5, 0, -4},
                                         FitCase{"Empty", 0, 0, 1}, FitCase{"Wide", 640, 3, 639 * 2}),
                         [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST_F(DrawingSurfaceTest, FitRepaintsEveryCellRowByRowFromTheLetters)
{
    StartAt(30, 20);
    // Fills one column and one line more than the 5 x 3 grid needs. The 'W' at (0, 3) lies just
    // below the grid, while (4, 2) is its last cell.
    FillLetters(6, 4, 'B');
    CellColours(1, 0) = 'W';
    CellColours(4, 2) = 'W';
    CellColours(0, 3) = 'W';
    WatchDrawing();

    ResizeClient(5, 3);
    // The fit only queues the repaint; the cells are drawn when ProcessMessages delivers it.
    EXPECT_EQ(drawCalls_, 0) << "the fit itself draws nothing";
    Application->ProcessMessages();

    std::vector<std::pair<std::int32_t, std::int32_t>> rowByRow;
    for (std::int32_t row = 0; row < 3; ++row)
        for (std::int32_t col = 0; col < 5; ++col)
            rowByRow.emplace_back(col, row);
    // Compares whole sequences, so a cell drawn twice, left out or drawn out of order fails here
    // even if the canvas ends up right.
    EXPECT_EQ(cellsDrawn_, rowByRow);
    const QImage canvas = Canvas();
    for (std::int32_t row = 0; row < 3; ++row)
        for (std::int32_t col = 0; col < 5; ++col)
            EXPECT_EQ(IsWhite(canvas, col, row), CellColours(col, row) == 'W') << col << ", " << row;
}

TEST_F(DrawingSurfaceTest, FitShowsTheOldLettersAtTheNewGeometryUntilTheNextPicture)
{
    StartAt(6, 5);
    // What earlier passes left, inside and just outside a 4 x 2 grid.
    FillLetters(6, 5, 'W');
    CellColours(4, 0) = 'B'; // a column outside the 4 x 2 grid
    CellColours(1, 2) = 'B'; // a line outside it
    CellColours(5, 4) = '\0'; // never painted
    RepaintGrid();

    // Shrinking shows the top-left part of the letters.
    ResizeClient(4, 2);
    // Written after the fit but before the messages run, this letter still shows as black: the
    // queued repaint reads CellColours at the moment it draws each cell.
    CellColours(0, 0) = 'B';
    Application->ProcessMessages();
    QImage canvas = Canvas();
    ASSERT_EQ(canvas.size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(IsWhite(canvas, x, y), !(x == 0 && y == 0)) << x << ", " << y;

    // Enlarging brings the column and the line outside the old grid into view,
    // and black where nothing was ever painted.
    ResizeClient(6, 5);
    Application->ProcessMessages();
    canvas = Canvas();
    ASSERT_EQ(canvas.size(), QSize(6, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(IsWhite(canvas, x, y), CellColours(x, y) == 'W') << x << ", " << y;
    // The loop above only compares the canvas with the table. These three name the colour
    // outright, so they would also catch a fit that had changed the letters 'B', 'B' and '\0' set
    // at the start.
    EXPECT_FALSE(IsWhite(canvas, 4, 0));
    EXPECT_FALSE(IsWhite(canvas, 1, 2));
    EXPECT_FALSE(IsWhite(canvas, 5, 4));
}

TEST_F(DrawingSurfaceTest, TwoSizeChanges50msApartGiveOnePicture100msAfterTheSecond)
{
    StartAt(30, 20);
    RecordCaptions();
    ResizeClient(40, 20);
    Advance(50);
    EXPECT_EQ(PicturesPainted(), 0);
    ResizeClient(50, 25);
    Advance(99);
    // By now 149 ms have passed since the first change and 99 ms since the second. A timer still
    // running from the first would have painted 49 ms ago.
    EXPECT_EQ(PicturesPainted(), 0) << "the first change's 100 ms were restarted";
    Advance(1);
    EXPECT_EQ(PicturesPainted(), 1);
    EXPECT_EQ(PixelsPerLine, 50);
    EXPECT_EQ(LineCount, 25);
    EXPECT_TRUE(Form1->Timer2.Enabled());
    // Stays below the 10,000 ms reversal delay, so the only thing that could add a picture here is
    // a second Timer1 tick left over from the first change.
    Advance(5000);
    EXPECT_EQ(PicturesPainted(), 1);
}

TEST_F(DrawingSurfaceTest, ResizeWhileWaitingToReverseDropsTheReversal)
{
    StartAt(30, 20);
    RecordCaptions();
    Advance(100);
    ASSERT_EQ(PicturesPainted(), 1);
    ASSERT_TRUE(Form1->Timer2.Enabled());

    Advance(5000);
    ResizeClient(40, 20);
    EXPECT_FALSE(Form1->Timer2.Enabled());
    EXPECT_TRUE(Form1->Timer1.Enabled());
    Advance(100);
    EXPECT_EQ(PicturesPainted(), 2);

    // The first picture's reversal was due 4,900 ms from here: it does not
    // come. The new picture's comes after its full delay.
    Advance(9999);
    // The 9,999 ms run past the old reversal's due time and stop 1 ms short of the new one's, so a
    // single check rules out both a leftover reversal and an early one.
    EXPECT_EQ(ReversalsDone(), 0);
    Advance(1);
    EXPECT_EQ(ReversalsDone(), 1);
}

// --- The draw handler ------------------------------------------------------

TEST_F(DrawingSurfaceTest, OnlyWDrawsWhiteAndEveryOtherLetterBlack)
{
    StartAt(4, 2);
    // Indexed [row][column], the reverse of CellColours(column, line). The lower-case 'w', the
    // blank and the zero character show that the match with 'W' is exact.
    const char letters[2][4] = {{'W', 'B', '\0', 'w'}, {'x', 'W', ' ', 'B'}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            CellColours(x, y) = letters[y][x];
    RepaintGrid();
    QImage canvas = Canvas();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(IsWhite(canvas, x, y), letters[y][x] == 'W') << x << ", " << y;

    // And back: every pixel changes colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            CellColours(x, y) = letters[y][x] == 'W' ? 'B' : 'W';
    // The second round turns each pixel over. A handler that painted just one of the two colours
    // could pass the first round on what the canvas already held, but not both.
    RepaintGrid();
    canvas = Canvas();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(IsWhite(canvas, x, y), letters[y][x] != 'W') << x << ", " << y;
}

TEST_F(DrawingSurfaceTest, DrawHandlerFillsTheRectangleItIsGiven)
{
    StartAt(4, 2);
    const QImage before = Canvas();
    // Picks the letter opposite to the pixel's present colour, so the call has to change the
    // canvas to pass.
    CellColours(2, 1) = before.pixel(2, 1) == 0xffffffffu ? 'B' : 'W';
    // The batch at 4 x 2 is 3 x 1 = 3. Counting from 0, one cell gives 1 and no pump runs; a
    // carried count of 2 would reach 3, pump and go back to 0.
    CellsDrawn = 0;
    // Called directly, without a grid repaint. The rectangle is left, top, right, bottom with the
    // last two exclusive, so it covers the single pixel (2, 1).
    Form1->StringGrid1DrawCell(2, 1, TRect{2, 1, 3, 2});
    EXPECT_EQ(CellsDrawn, 1);
    const QImage after = Canvas();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            if (x == 2 && y == 1)
                EXPECT_EQ(IsWhite(after, x, y), CellColours(2, 1) == 'W');
            else
                EXPECT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << ", " << y;
}

// --- Touching a cell ---------------------------------------------------------

TEST_F(DrawingSurfaceTest, TouchingACellRepaintsExactlyThatCell)
{
    StartAt(4, 3);
    FillLetters(4, 3, 'B');
    RepaintGrid();
    const QImage before = Canvas();
    WatchDrawing();

    CellColours(2, 1) = 'W';
    CellColours(3, 2) = 'W'; // stored but not touched
    Form1->StringGrid1.TouchCell(2, 1);
    EXPECT_EQ(drawCalls_, 0) << "touching draws nothing by itself";
    Application->ProcessMessages();

    EXPECT_EQ(cellsDrawn_, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}}));
    const QImage after = Canvas();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            if (x == 2 && y == 1)
                EXPECT_TRUE(IsWhite(after, x, y));
            else
                EXPECT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << ", " << y;
}

TEST_F(DrawingSurfaceTest, TouchingACellOutsideTheGridChangesNothing)
{
    StartAt(4, 3);
    FillLetters(10, 10, 'W');
    FillLetters(4, 3, 'B');
    RepaintGrid();
    const QImage before = Canvas();
    WatchDrawing();

    Form1->StringGrid1.TouchCell(4, 0); // column PixelsPerLine
    Form1->StringGrid1.TouchCell(0, 3); // row LineCount
    Form1->StringGrid1.TouchCell(4, 3);
    Form1->StringGrid1.TouchCell(9, 9);
    Application->ProcessMessages();

    EXPECT_EQ(drawCalls_, 0);
    EXPECT_TRUE(CanvasEquals(before));
    EXPECT_TRUE(boxes_.empty());
}

// --- The message pump every RepaintBatch cells -----------------------------

// Posts a message before every draw call and records, for each, how many
// cells had been drawn when it was handled and whether a draw handler was
// running then.
struct Delivery {
    // Both numbers are values of drawCalls_, which already includes the running call: 1 means
    // during the first cell.
    std::int32_t postedAtCall;
    std::int32_t handledAtCall;
    bool insideDrawHandler;
};

class PumpTest : public PictureFixture {
protected:
    // Before every draw, posts a call that records when it is delivered.
    void RecordDeliveries()
    {
        WatchDrawing();
        beforeEachDraw_ = [this] {
            // Copied now because drawCalls_ moves on before the call is delivered. The posted
            // function reads drawCalls_ and drawDepth_ itself on delivery, and the gap between the
            // two numbers shows where the pump ran.
            const std::int32_t postedAt = drawCalls_;
            PostedCall::Post([this, postedAt] { deliveries.push_back({postedAt, drawCalls_, drawDepth_ > 0}); });
        };
    }

    std::vector<Delivery> deliveries;
};

TEST_F(PumpTest, DrawHandlerPumpsAfterEveryRepaintBatchCells)
{
    StartAt(20, 10);
    RecordDeliveries();

    ResizeClient(10, 5); // RepaintBatch (10 - 1) x (5 - 1) = 36
    ASSERT_EQ(RepaintBatch, 36);
    // Cells from earlier repaints stay in the count. With 5 carried in, the pump would come after
    // the 31st cell instead of the 36th.
    CellsDrawn = 0;
    Application->ProcessMessages();
    // The first call runs the repaint; this one makes sure that the calls posted at cells 37 to
    // 50, after the only pump, have been delivered before they are checked.
    Application->ProcessMessages();

    ASSERT_EQ(drawCalls_, 50);
    ASSERT_EQ(deliveries.size(), 50u);
    for (const Delivery& d : deliveries) {
        SCOPED_TRACE(d.postedAtCall);
        if (d.postedAtCall <= 36) {
            // One pump, inside the draw handler, after the 36th cell.
            EXPECT_EQ(d.handledAtCall, 36);
            EXPECT_TRUE(d.insideDrawHandler);
        } else {
            // No second pump: the rest waits until the repaint is over.
            EXPECT_EQ(d.handledAtCall, 50);
            EXPECT_FALSE(d.insideDrawHandler);
        }
    }
    // P + L - 1 cells counted since the pump carry into the next paint.
    EXPECT_EQ(CellsDrawn, 10 + 5 - 1);
}

struct SmallBatchCase {
    const char* name;
    int width, height;
};

std::ostream& operator<<(std::ostream& out, const SmallBatchCase& c) { return out << c.name; }

class SmallBatchTest : public PumpTest, public testing::WithParamInterface<SmallBatchCase> { };

TEST_P(SmallBatchTest, DrawHandlerPumpsAfterEveryCell)
{
    const SmallBatchCase& c = GetParam();
    StartAt(20, 10);
    RecordDeliveries();
    ResizeClient(c.width, c.height);
    // The four sizes give batches of 0, 0, 1 and -3. A count of 1 already reaches any of these, so
    // each cell ends in a pump.
    ASSERT_LE(RepaintBatch, 1);
    CellsDrawn = 0;
    Application->ProcessMessages();

    // A side of 0 still has one column or row: 0 x 4 is drawn as 1 x 4 = 4 cells.
    const std::int32_t cells = std::max(c.width, 1) * std::max(c.height, 1);
    ASSERT_EQ(drawCalls_, cells);
    ASSERT_EQ(deliveries.size(), static_cast<std::size_t>(cells));
    for (const Delivery& d : deliveries) {
        EXPECT_EQ(d.handledAtCall, d.postedAtCall);
        EXPECT_TRUE(d.insideDrawHandler);
    }
    // Each pump sets the count back, and the last cell pumped too, so nothing carries over.
    EXPECT_EQ(CellsDrawn, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallBatchTest,
                         testing::Values(SmallBatchCase{"OnePixelWide", 1, 6}, SmallBatchCase{"OnePixelHigh", 7, 1},
                                         SmallBatchCase{"TwoByTwo", 2, 2}, SmallBatchCase{"ZeroWide", 0, 4}),
                         [](const testing::TestParamInfo<SmallBatchCase>& info) { return info.param.name; });

TEST_F(DrawingSurfaceTest, AHandlerRunsNestedInTheDrawHandlersPumpAndTheRepaintGoesOn)
{
    StartAt(20, 10);
    WatchDrawing();
    RecordCaptions();
    beforeEachDraw_ = [this] {
        // Posts the double-click once, at the first cell. It then waits in the queue through 35
        // more cells until the handler pumps.
        if (drawCalls_ != 1)
            return;
        // A double-click (a pause) arrives while the grid repaints.
        QCoreApplication::postEvent(Form1->Widget(),
                                    new QMouseEvent(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    };
    // -1 means that no caption has appeared during a pause yet. It also makes the callback keep
    // the first such caption, so later ones cannot overwrite the position.
    std::int32_t pausedAtCall = -1;
    bool pausedInside = false;
    onCaption_ = [&](const std::string&) {
        if (PauseState != 0 && pausedAtCall < 0) {
            pausedAtCall = drawCalls_;
            pausedInside = drawDepth_ > 0;
        }
    };

    ResizeClient(10, 5);
    CellsDrawn = 0;
    Application->ProcessMessages();

    EXPECT_EQ(pausedAtCall, 36);
    EXPECT_TRUE(pausedInside);
    EXPECT_EQ(PauseState, 1);
    EXPECT_EQ(drawCalls_, 50) << "the repaint finished after the nested handler";
}

TEST_F(DrawingSurfaceTest, TheConfigurationDialogRunsNestedInTheDrawHandlersPump)
{
    StartAt(20, 10);
    WatchDrawing();
    beforeEachDraw_ = [this] {
        if (drawCalls_ == 1)
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(Form1->Widget(), new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier));
    };
    std::int32_t dialogAtCall = -1;
    bool dialogInside = false;
    AnswerDialog([&](TForm2&) {
        dialogAtCall = drawCalls_;
        dialogInside = drawDepth_ > 0;
        return 2; // Cancel
    });

    ResizeClient(10, 5);
    CellsDrawn = 0;
    Application->ProcessMessages();

    EXPECT_EQ(dialogAtCall, 36);
    EXPECT_TRUE(dialogInside);
    EXPECT_EQ(drawCalls_, 50) << "the repaint finished after the dialog";
    EXPECT_TRUE(Form1->Timer1.Enabled()) << "Cancel restored the fit's timer";
}

// --- The stop flag -----------------------------------------------------------

TEST_F(DrawingSurfaceTest, WithTheStopFlagAFitDoesNothing)
{
    StartAt(4, 2);
    // Timer1 off and Timer2 on is the reverse of what a fit leaves, so finding them unchanged at
    // the end shows that the fit returned before reaching the timers.
    Form1->Timer1.SetEnabled(false);
    Form1->Timer2.SetInterval(10000);
    Form1->Timer2.SetEnabled(true);
    StopFlag = true;

    ResizeClient(10, 6);
    // Runs the fit directly as well, so the flag is tested without relying on the size change to
    // call it.
    Form1->ResizeForm();

    EXPECT_EQ(PixelsPerLine, 4);
    EXPECT_EQ(LineCount, 2);
    // Still (4 - 1) x (2 - 1) from the start; a fit to 10 x 6 would have made it 9 x 5 = 45.
    EXPECT_EQ(RepaintBatch, 3);
    EXPECT_EQ(Form1->StringGrid1.Width(), 4);
    EXPECT_EQ(Form1->StringGrid1.ColCount(), 4);
    EXPECT_EQ(Form1->StringGrid1.RowCount(), 2);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_TRUE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Timer2.Interval(), 10000);
}

TEST_F(DrawingSurfaceTest, WithTheStopFlagTheDrawHandlerDrawsNothing)
{
    StartAt(4, 2);
    FillLetters(4, 2, 'W');
    RepaintGrid();
    const QImage white = Canvas();
    ASSERT_TRUE(IsWhite(white, 0, 0));
    // One below the batch of 3. A single counted cell would reach the batch and pump, so a count
    // still at 2 shows that the handler neither counted nor pumped.
    CellsDrawn = 2;
    // Set only after the white canvas has been drawn and copied; any earlier, the handler would
    // have skipped that repaint too.
    StopFlag = true;

    FillLetters(4, 2, 'B');
    RepaintGrid();
    // Covers the direct call as well as the grid's own repaint. The letters are now 'B' on a white
    // canvas, so a single drawn cell would break the comparison.
    Form1->StringGrid1DrawCell(0, 0, TRect{0, 0, 1, 1});

    EXPECT_TRUE(CanvasEquals(white));
    EXPECT_EQ(CellsDrawn, 2);
}

} // namespace
