// SPDX-License-Identifier: MIT
// The draw handler's run form, StringGrid1DrawCells, against its steps cell
// by cell, StringGrid1DrawCell: from the same start, both leave the same
// canvas and CellsDrawn at every pump and at the end, with the pumps at the
// same points, whatever the batch, the count carried in, and a handler that
// runs nested in a pump to set the stop flag or to resize the window.

#include "tests/picture/PictureFixture.h"

#include "toolkit/loop/EventLoop.h"

#include <QImage>

#include <climits>
#include <ostream>
#include <vector>

namespace {

enum class Nested { Nothing, SetsTheStopFlag, Resizes };

struct RunCase {
    const char* name;
    int width, height;
    std::int32_t batch; // RepaintBatch for the repaint; 0 keeps the fit's
    std::int32_t cellsDrawn; // CellsDrawn carried into it
    Nested nested; // what a handler does in the first pump inside the repaint
};

std::ostream& operator<<(std::ostream& out, const RunCase& c) { return out << c.name; }

// What anything can see at a pump.
struct Pump {
    std::int32_t cellsDrawn;
    bool stopFlag;
    std::int32_t cols, rows;
    QImage canvas;
    bool operator==(const Pump&) const = default;
};

struct Outcome {
    std::vector<Pump> pumps;
    QImage canvas;
    std::int32_t cellsDrawn;
};

// A letter for every place, different for every `seed`; 0 is the zero
// character of a place never written, drawn black like 'B'.
char8_t Letter(std::int32_t column, std::int32_t line, int seed)
{
    switch ((column * 7 + line * 13 + seed * 5) % 5) {
    case 0:
    case 3: return u8'W';
    case 4: return 0;
    default: return u8'B';
    }
}

class DrawRunsTest : public PictureFixture, public testing::WithParamInterface<RunCase> {
protected:
    void SetUp() override
    {
        StartAt(GetParam().width, GetParam().height);
        Form1->Timer1.SetEnabled(false);
        EventLoop::Current().AddIdleHook([this] {
            if (recording_)
                AtPump();
        });
    }

    // From the same start every time: the case's size, the canvas showing
    // the letters of seed 1, the letters of seed 2 in the table; then one
    // repaint of every cell through `form`.
    Outcome Repaint(TDrawCellEvent form)
    {
        const RunCase& c = GetParam();
        StopFlag = false;
        ResizeClient(c.width, c.height);
        Form1->Timer1.SetEnabled(false);
        SetLetters(1);
        const std::int32_t fitBatch = RepaintBatch;
        RepaintBatch = INT_MAX;
        RepaintGrid();
        SetLetters(2);

        Form1->StringGrid1.OnDrawCell = form;
        RepaintBatch = c.batch != 0 ? c.batch : fitBatch;
        CellsDrawn = c.cellsDrawn;
        pumps_.clear();
        recording_ = true;
        RepaintGrid();
        recording_ = false;
        return {pumps_, Canvas(), CellsDrawn};
    }

    void SetLetters(int seed)
    {
        for (std::int32_t line = 0; line < LineCount + 2; ++line)
            for (std::int32_t column = 0; column <= PixelsPerLine; ++column)
                CellColours(column, line) = Letter(column, line, seed);
    }

    void AtPump()
    {
        pumps_.push_back(
            {CellsDrawn, StopFlag, Form1->StringGrid1.ColCount(), Form1->StringGrid1.RowCount(), Canvas()});
        // The first pump is the one that posts the repaint; the second runs
        // inside the draw handler.
        if (pumps_.size() != 2)
            return;
        switch (GetParam().nested) {
        case Nested::Nothing: break;
        case Nested::SetsTheStopFlag: StopFlag = true; break;
        case Nested::Resizes:
            recording_ = false;
            ResizeClient(GetParam().width - 3, GetParam().height - 2);
            recording_ = true;
            break;
        }
    }

    bool recording_ = false;
    std::vector<Pump> pumps_;
};

TEST_P(DrawRunsTest, TheRunFormLeavesWhatTheStepsCellByCellLeave)
{
    const Outcome byCell = Repaint(TDrawCellEvent::Method<&TForm1::StringGrid1DrawCell>(Form1));
    const Outcome byRun = Repaint(TDrawCellEvent::Runs<&TForm1::StringGrid1DrawCells>(Form1));

    ASSERT_GE(byCell.pumps.size(), 2u) << "the repaint pumped inside the draw handler";
    ASSERT_EQ(byRun.pumps.size(), byCell.pumps.size());
    for (std::size_t i = 0; i < byCell.pumps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(byRun.pumps[i].cellsDrawn, byCell.pumps[i].cellsDrawn);
        EXPECT_EQ(byRun.pumps[i].stopFlag, byCell.pumps[i].stopFlag);
        EXPECT_EQ(byRun.pumps[i].cols, byCell.pumps[i].cols);
        EXPECT_EQ(byRun.pumps[i].rows, byCell.pumps[i].rows);
        EXPECT_TRUE(byRun.pumps[i].canvas == byCell.pumps[i].canvas) << "the canvas at the pump";
    }
    EXPECT_TRUE(byRun.canvas == byCell.canvas) << "the canvas after the repaint";
    EXPECT_EQ(byRun.cellsDrawn, byCell.cellsDrawn);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawRunsTest,
                         testing::Values(RunCase{"TheFitsBatch", 10, 5, 0, 0, Nested::Nothing},
                                         RunCase{"ABatchThatEndsMidRow", 10, 5, 7, 0, Nested::Nothing},
                                         RunCase{"ABatchOfOne", 6, 4, 1, 0, Nested::Nothing},
                                         RunCase{"ACountCarriedIn", 10, 5, 0, 30, Nested::Nothing},
                                         RunCase{"ACountPastTheBatch", 8, 3, 5, 9, Nested::Nothing},
                                         RunCase{"OnePixelWideBatchZero", 1, 6, 0, 0, Nested::Nothing},
                                         RunCase{"WideOddRows", 37, 5, 50, 3, Nested::Nothing},
                                         RunCase{"TheStopFlagSetInAPump", 10, 5, 7, 0, Nested::SetsTheStopFlag},
                                         RunCase{"AResizeInAPump", 12, 6, 10, 0, Nested::Resizes}),
                         [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

} // namespace
