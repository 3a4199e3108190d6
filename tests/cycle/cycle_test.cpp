// SPDX-License-Identifier: MIT
// The display cycle on the virtual clock: the two timers taking turns, pause
// and resume by a double-click anywhere in the main window, the delays, and
// what is left of the cycle once the main window has been closed.

#include "tests/cycle/CycleFixture.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

using Events = std::vector<std::pair<std::int64_t, int>>;

using DisplayCycleTest = CycleTest;

TEST_F(DisplayCycleTest, PicturesAndReversalsAlternateEveryTenSeconds)
{
    StartWithDigits(PiDigits); // the first picture at 100 ms
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_TRUE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Timer2.Interval(), 10000);
    RecordTimerEvents();
    Advance(39999);
    EXPECT_EQ(events_, (Events{{10100, 2}, {20100, 1}, {30100, 2}}));
    // Waiting to paint: only Timer1 runs, with the painting delay.
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 10000);
    EXPECT_FALSE(Form1->Timer2.Enabled());
    EXPECT_EQ(PauseState, 0);
}

// Pause and resume of each timer, by each gesture.

struct Gesture {
    const char* name;
    void (*doubleClick)();
};

const Gesture Gestures[] = {
    {"PictureTopLeft", [] { DoubleClickAt(Form1->StringGrid1.Widget(), QPoint(5, 5)); }},
    {"PictureBottomRight",
     [] {
         QWidget* grid = Form1->StringGrid1.Widget();
         DoubleClickAt(grid, QPoint(grid->width() - 2, grid->height() - 2));
     }},
    {"WindowBorder", [] { DoubleClickAt(Form1->Widget(), QPoint(1, 1)); }},
};

void PrintTo(const Gesture& g, std::ostream* os) { *os << g.name; }

class PauseTest : public CycleTest, public testing::WithParamInterface<std::tuple<int, Gesture>> { };

TEST_P(PauseTest, PausesTheArmedTimerAndResumesItAfter100Ms)
{
    const auto& [number, gesture] = GetParam();
    StartWithDigits(PiDigits); // waiting to reverse
    if (number == 1)
        Advance(10000); // the reversal arms Timer1: waiting to paint
    TTimer& armed = number == 1 ? Form1->Timer1 : Form1->Timer2;
    TTimer& other = number == 1 ? Form1->Timer2 : Form1->Timer1;
    ASSERT_TRUE(armed.Enabled());
    ASSERT_FALSE(other.Enabled());
    Advance(3000); // part of the wait has passed
    RecordTimerEvents();

    gesture.doubleClick();
    EXPECT_EQ(PauseState, number);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Caption(), PausedCaption);
    Advance(60000);
    EXPECT_TRUE(events_.empty());

    gesture.doubleClick();
    EXPECT_EQ(PauseState, 0);
    EXPECT_TRUE(armed.Enabled());
    EXPECT_EQ(armed.Interval(), 100);
    EXPECT_FALSE(other.Enabled());
    EXPECT_EQ(Form1->Caption(), PausedCaption); // a resume leaves the caption
    Advance(99);
    EXPECT_TRUE(events_.empty());

    gesture.doubleClick(); // pauses again
    EXPECT_EQ(PauseState, number);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    Advance(1000);
    EXPECT_TRUE(events_.empty());

    gesture.doubleClick();
    const std::int64_t resumed = Now();
    Advance(100);
    EXPECT_EQ(events_, (Events{{resumed + 100, number}}));
    // The pass set its own caption and the delay of the next wait.
    EXPECT_NE(Form1->Caption(), PausedCaption);
    EXPECT_EQ(other.Interval(), 10000);
    EXPECT_TRUE(other.Enabled());
}

INSTANTIATE_TEST_SUITE_P(EachTimerAndGesture, PauseTest,
                         testing::Combine(testing::Values(1, 2), testing::ValuesIn(Gestures)),
                         [](const testing::TestParamInfo<PauseTest::ParamType>& info) {
                             return "Timer" + std::to_string(std::get<0>(info.param)) + "_"
                                    + std::get<1>(info.param).name;
                         });

TEST_F(DisplayCycleTest, WithBothTimersArmedThePauseRecordsTimer2)
{
    StartWithDigits(PiDigits);
    Form1->Timer1.SetEnabled(true);
    ASSERT_TRUE(Form1->Timer2.Enabled());
    DoubleClick();
    EXPECT_EQ(PauseState, 2);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());

    DoubleClick();
    EXPECT_EQ(PauseState, 0);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_TRUE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Timer2.Interval(), 100);
    RecordTimerEvents();
    const std::int64_t resumed = Now();
    Advance(100);
    EXPECT_EQ(events_, (Events{{resumed + 100, 2}}));
}

TEST_F(DisplayCycleTest, APauseWithNeitherTimerArmedRecordsNothing)
{
    StartWithDigits(PiDigits);
    Form1->Timer2.SetEnabled(false);
    RecordTimerEvents();
    DoubleClick();
    EXPECT_EQ(PauseState, 0);
    EXPECT_EQ(Form1->Caption(), PausedCaption);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    // The next double-click pauses again instead of resuming.
    DoubleClick();
    EXPECT_EQ(PauseState, 0);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    Advance(60000);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(Form1->Caption(), PausedCaption);
}

TEST_F(DisplayCycleTest, ADoubleClickInTheReversalsFirstPumpDoesNotPause)
{
    StartWithDigits(PiDigits);
    // The double-click waits in the queue as the reversal starts.
    auto reverse = Form1->Timer2.OnTimer;
    Form1->Timer2.OnTimer = [reverse] {
        QCoreApplication::postEvent(Form1->StringGrid1.Widget(),
                                    new QMouseEvent(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        reverse();
    };
    std::vector<std::pair<bool, bool>> timersAtDoubleClick;
    auto pauseOrResume = Form1->OnDblClick;
    Form1->OnDblClick = [&timersAtDoubleClick, pauseOrResume] {
        timersAtDoubleClick.emplace_back(Form1->Timer1.Enabled(), Form1->Timer2.Enabled());
        pauseOrResume();
    };
    Advance(10000);
    // It found both timers off, so the pass went on and armed Timer1.
    EXPECT_EQ(timersAtDoubleClick, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_EQ(PauseState, 0);
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_NE(Form1->Caption().find("(pixels reversed)"), std::string::npos);
}

TEST_F(DisplayCycleTest, AResizeWhilePausedPaintsAndKeepsThePause)
{
    StartWithDigits(PiDigits);
    DoubleClick();
    ASSERT_EQ(PauseState, 2);
    ResizeClient(640, 480);
    EXPECT_EQ(PauseState, 2);
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 100);
    RecordTimerEvents();
    const std::int64_t resized = Now();
    Advance(100);
    EXPECT_EQ(events_, (Events{{resized + 100, 1}}));
    EXPECT_EQ(Form1->Caption(), PaintedCaption(ShownStartDigit));
    // The next double-click resumes: it arms the recorded timer for 100 ms.
    DoubleClick();
    EXPECT_EQ(PauseState, 0);
    EXPECT_TRUE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Timer2.Interval(), 100);
}

TEST_F(DisplayCycleTest, ANewDelayGovernsTheReversalsFromTheSecondOn)
{
    StartWithDigits(PiDigits); // the picture at 100, waiting to reverse
    ASSERT_TRUE(Configure([](TForm2& dialog) {
        Pick(dialog.RadioGroup1, 3); // "60 seconds"
        return Close::Okay;
    }));
    EXPECT_EQ(PaintDelay, 60000);
    EXPECT_EQ(ReverseDelay, 60000);
    RecordTimerEvents();
    Advance(200000);
    // The new picture 10 ms after "Okay"; its reversal still waits the 10 s
    // Timer2 held, every later wait is 60 s.
    EXPECT_EQ(events_, (Events{{110, 1}, {10110, 2}, {70110, 1}, {130110, 2}, {190110, 1}}));
}

// Once the main window has been closed.

TEST_F(DisplayCycleTest, AfterCloseAnArmedTimer1FiresOnWithoutPainting)
{
    StartWithDigits(PiDigits);
    Advance(10000); // reversed at 10100; Timer1 due at 20100
    ASSERT_TRUE(Form1->Timer1.Enabled());
    const std::string caption = Form1->Caption();
    const std::int32_t shown = ShownStartDigit;
    const char colour = CellColours(0, 0);
    const std::vector<bool> line = CanvasFirstLine(60);
    Form1->Widget()->close();
    ASSERT_TRUE(StopFlag);
    RecordTimerEvents();
    Advance(35000);
    EXPECT_EQ(events_, (Events{{20100, 1}, {30100, 1}, {40100, 1}}));
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Caption(), caption);
    EXPECT_EQ(ShownStartDigit, shown);
    EXPECT_EQ(CellColours(0, 0), colour);
    EXPECT_EQ(CanvasFirstLine(60), line);
}

TEST_F(DisplayCycleTest, AfterCloseTimer2sEventSwitchesBothTimersOff)
{
    StartWithDigits(PiDigits);
    const std::string caption = Form1->Caption();
    const char colour = CellColours(0, 0);
    Form1->Widget()->close();
    ASSERT_TRUE(StopFlag);
    RecordTimerEvents();
    Advance(60000);
    EXPECT_EQ(events_, (Events{{10100, 2}}));
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Caption(), caption);
    EXPECT_EQ(CellColours(0, 0), colour); // not reversed
}

TEST_F(DisplayCycleTest, AfterClosePauseAndResumeStillWork)
{
    StartWithDigits(PiDigits);
    Form1->Widget()->close();
    ASSERT_TRUE(StopFlag);
    DoubleClick();
    EXPECT_EQ(PauseState, 2);
    EXPECT_EQ(Form1->Caption(), PausedCaption);
    DoubleClick();
    EXPECT_EQ(PauseState, 0);
    EXPECT_TRUE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Timer2.Interval(), 100);
    RecordTimerEvents();
    const std::int64_t resumed = Now();
    Advance(10000);
    // The timer it armed delivers one event, which switches both off.
    EXPECT_EQ(events_, (Events{{resumed + 100, 2}}));
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
}

} // namespace
