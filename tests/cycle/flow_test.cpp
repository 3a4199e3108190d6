// SPDX-License-Identifier: MIT
// The configuration flow: ESC released in the main window opens the dialog;
// "Okay" applies the delay, the starting digit and the window size and starts
// a new picture, "Cancel" and the frame put the timers back, "Exit" ends the
// program. Entries that are no number are reported and halt the cycle.

#include "tests/cycle/CycleFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

using Events = std::vector<std::pair<std::int64_t, int>>;

using FlowTest = CycleTest;

// "Okay".

TEST_F(FlowTest, OkayWithNothingChangedStartsANewPictureAfter10Ms)
{
    StartWithDigits(PiDigits); // the picture at 100, its reversal due at 10100
    // The lambda works on the open dialog, and the value it returns says how the dialog is to be
    // closed. The result is asserted because the checks below mean nothing unless the flow has
    // run.
    ASSERT_TRUE(Configure([](TForm2&) { return Close::Okay; }));
    EXPECT_TRUE(RandomStart);
    EXPECT_EQ(PaintDelay, 10000);
    EXPECT_EQ(ReverseDelay, 10000);
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 10); // no fit, which would have made it 100
    EXPECT_FALSE(Form1->Timer2.Enabled());
    RecordTimerEvents();
    // Runs the clock from 100 to 10200, past the old reversal's 10100 as well as the new one's
    // 10110 (painted at 110, plus 10000). A reversal left over from the first picture would show
    // up as an extra {10100, 2}.
    Advance(10100);
    // The pending reversal was dropped; the new picture has its own.
    EXPECT_EQ(events_, (Events{{110, 1}, {10110, 2}}));
}

class DelayTest : public CycleTest, public testing::WithParamInterface<std::pair<int, int>> { };

TEST_P(DelayTest, OkayTakesTheDelayForBothPasses)
{
    const auto [item, delay] = GetParam();
    StartWithDigits(PiDigits);
    ASSERT_TRUE(Configure([item](TForm2& dialog) {
        Pick(dialog.RadioGroup1, item);
        return Close::Okay;
    }));
    EXPECT_EQ(PaintDelay, delay);
    EXPECT_EQ(ReverseDelay, delay);
    RecordTimerEvents();
    // The reversal after the first new picture still comes 10000 ms later, whatever was picked;
    // the chosen delay shows from the pass after that. With 20000 the events fall at 110, 10110,
    // 30110 and 50110. The clock starts at 100, so it ends 100 ms past the last of them.
    Advance(10110 + 2 * delay);
    EXPECT_EQ(events_, (Events{{110, 1}, {10110, 2}, {10110 + delay, 1}, {10110 + 2 * delay, 2}}));
}

INSTANTIATE_TEST_SUITE_P(EachItem, DelayTest,
                         testing::Values(std::pair{0, 10000}, std::pair{1, 20000}, std::pair{2, 30000},
                                         std::pair{3, 60000}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             // 20000 / 1000 gives "20Seconds". GoogleTest wants these suffixes
                             // unique and made of letters, digits and underscores, so a delay that
                             // is not a whole number of seconds could collide with another one
                             // here.
                             return std::to_string(info.param.second / 1000) + "Seconds";
                         });

// An entry for the starting digit that "Okay" accepts. The keys act on what the field already
// holds, so an empty string leaves its text as it is.
struct TypedStart {
    const char* name;
    const char* keys; // typed into the starting digit's field
    // Expected both in StartDigit and, once the picture is painted, in ShownStartDigit and the
    // caption.
    std::int32_t start;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be described by the raw bytes of its parameter.
void PrintTo(const TypedStart& c, std::ostream* os) { *os << c.name; }

class TypedStartTest : public CycleTest, public testing::WithParamInterface<TypedStart> { };

TEST_P(TypedStartTest, OkayPaintsFromTheTypedStartingDigit)
{
    const TypedStart& c = GetParam();
    StartWithDigits(PiDigits);
    ASSERT_TRUE(Configure([&c](TForm2& dialog) {
        Pick(dialog.RadioGroup2, 1);
        Type(dialog.MaskEdit1, c.keys);
        return Close::Okay;
    }));
    EXPECT_FALSE(RandomStart);
    EXPECT_EQ(StartDigit, c.start);
    EXPECT_EQ(StartOffset, 0);
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 10);
    EXPECT_FALSE(Form1->Timer2.Enabled());
    RecordTimerEvents();
    Advance(10);
    ASSERT_EQ(events_, (Events{{110, 1}}));
    EXPECT_EQ(ShownStartDigit, c.start);
    EXPECT_EQ(Form1->Caption(), PaintedCaption(c.start));
    // The picture reads from the digit after the start.
    const int pixels = 30;
    if (static_cast<std::size_t>(c.start) + pixels / 3 < PiDigits.size()) {
        EXPECT_EQ(CanvasFirstLine(pixels), FirstLinePixels(PiDigits, c.start + 1, pixels));
    }
    EXPECT_TRUE(boxes_.empty());
}

// Typing overwrites: "25" over the field's "1" gives 25, not 251. In the case with blanks, {Del}
// clears the "1", two steps to the right leave two blanks, and the 7 lands behind them, which
// still reads as 7. Zero is a valid start, and 3999999 is the upper edge whose other side,
// 4000000, is among the refusals.
const TypedStart TypedStarts[] = {
    {"TheFieldsOne", "", 1},
    {"TwoDigits", "{Home}25", 25},
    {"WithLeadingBlanks", "{Home}{Del}{Right}{Right}7", 7},
    {"TheLastAllowed", "{Home}3999999", 3999999},
    {"LeadingZeros", "{Home}007", 7},
    {"Zero", "{Home}0", 0},
};

INSTANTIATE_TEST_SUITE_P(Starts, TypedStartTest, testing::ValuesIn(TypedStarts),
                         [](const testing::TestParamInfo<TypedStart>& info) { return info.param.name; });

// Entries that are refused.

struct Refusal {
    const char* name;
    std::function<void(TForm2&)> enter; // after "20 seconds" has been picked
    std::string text; // the field's text as read back
    bool pastTheDigits; // a number, but past the last starting digit
    bool sizeField;
};

// Picks the typed start before entering it. The keys work on the text from an earlier showing, if
// there was one, so they have to clear or overwrite whatever should not remain.
void SpecifyStart(TForm2& dialog, const char* keys)
{
    Pick(dialog.RadioGroup2, 1);
    Type(dialog.MaskEdit1, keys);
}

// {Del} leaves a blank in place instead of closing the gap, so "908" becomes "9 8" and "606"
// becomes "6 6"; a blank between digits makes the text no number. 999999999 still fits 32 bits and
// is refused for its size alone. The last case has a good new width beside a bad height, and shows
// that neither is applied.
const Refusal Refusals[] = {
    {"EmptiedStart", [](TForm2& d) { SpecifyStart(d, "{Home}{Del}"); }, "", false, false},
    {"StartOfFourMillion", [](TForm2& d) { SpecifyStart(d, "{Home}4000000"); }, "4000000", true, false},
    {"LargestStart", [](TForm2& d) { SpecifyStart(d, "{Home}999999999"); }, "999999999", true, false},
    {"BlankInsideTheWidth", [](TForm2& d) { Type(d.MaskEdit2, "{Home}{Right}{Del}"); }, "9 8", false, true},
    {"EmptiedWidth", [](TForm2& d) { Type(d.MaskEdit2, "{End}{BS}{BS}{BS}{BS}"); }, "", false, true},
    {"BlankInsideTheHeightWithANewWidth",
     [](TForm2& d) {
         Type(d.MaskEdit2, "{Home}640");
         Type(d.MaskEdit3, "{Home}{Right}{Del}");
     },
     "6 6", false, true},
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public CycleTest, public testing::WithParamInterface<Refusal> { };

TEST_P(RefusalTest, IsReportedAndHaltsTheCycle)
{
    const Refusal& c = GetParam();
    StartWithDigits(PiDigits);
    ASSERT_EQ(Form1->ClientWidth(), 908); // the size the texts above start from
    ASSERT_EQ(Form1->ClientHeight(), 606);
    const std::string caption = Form1->Caption();
    const std::int32_t startDigit = StartDigit, startOffset = StartOffset;
    ASSERT_TRUE(Configure([&c](TForm2& dialog) {
        Pick(dialog.RadioGroup1, 1);
        c.enter(dialog);
        return Close::Okay;
    }));

    ASSERT_EQ(boxes_.size(), 1u);
    const std::string quoted = "'" + c.text + "'";
    if (c.pastTheDigits) {
        // Our own message: it names the text and the last starting digit.
        EXPECT_EQ(boxes_[0].text.rfind(quoted, 0), 0u) << boxes_[0].text;
        EXPECT_NE(boxes_[0].text.find("3999999"), std::string::npos) << boxes_[0].text;
        EXPECT_EQ(boxes_[0].text.back(), '.');
    } else {
        EXPECT_EQ(boxes_[0].text, quoted + " is not a valid integer value.");
    }
    EXPECT_EQ(boxes_[0].caption, ApplicationTitle);
    EXPECT_EQ(boxes_[0].flags, MB_OK | MB_ICONERROR);

    // Applied before the refusal: the delay, and the start choice when the
    // refused text is a size.
    EXPECT_EQ(PaintDelay, 20000);
    EXPECT_EQ(ReverseDelay, 20000);
    EXPECT_EQ(RandomStart, c.sizeField);
    EXPECT_EQ(Form1->Timer1.Interval(), c.sizeField ? 10 : 10000);
    EXPECT_EQ(SavedTimer1Enabled, c.sizeField);
    EXPECT_EQ(SavedTimer2Enabled, !c.sizeField);
    // Not applied.
    EXPECT_EQ(StartDigit, startDigit);
    EXPECT_EQ(StartOffset, startOffset);
    EXPECT_EQ(Form1->ClientWidth(), 908);
    EXPECT_EQ(Form1->ClientHeight(), 606);
    EXPECT_EQ(PixelsPerLine, 908);
    EXPECT_EQ(LineCount, 606);
    // The cycle halts with the picture and caption as they are.
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    RecordTimerEvents();
    Advance(120000);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(Form1->Caption(), caption);
}

INSTANTIATE_TEST_SUITE_P(Entries, RefusalTest, testing::ValuesIn(Refusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(FlowTest, AfterARefusalOnlyALaterGoodOkayRestartsTheCycle)
{
    StartWithDigits(PiDigits);
    ASSERT_TRUE(Configure([](TForm2& dialog) {
        SpecifyStart(dialog, "{Home}{Del}");
        return Close::Okay;
    }));
    ASSERT_EQ(boxes_.size(), 1u);
    RecordTimerEvents();
    // "Cancel" puts back what it found at ESC: both timers off.
    std::string kept = "?";
    ASSERT_TRUE(Configure([&kept](TForm2& dialog) {
        kept = dialog.MaskEdit1.Text();
        return Close::Cancel;
    }));
    EXPECT_EQ(kept, ""); // the dialog keeps what was typed
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    Advance(60000);
    EXPECT_TRUE(events_.empty());

    ASSERT_TRUE(Configure([](TForm2& dialog) {
        Type(dialog.MaskEdit1, "{Home}7");
        return Close::Okay;
    }));
    const std::int64_t okay = Now();
    Advance(10);
    EXPECT_EQ(events_, (Events{{okay + 10, 1}}));
    EXPECT_EQ(Form1->Caption(), PaintedCaption(7));
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(FlowTest, AfterARefusedStartAResizePaintsFromWhereTheLastPictureLeftOff)
{
    StartWithDigits(PiDigits);
    // The next picture begins where the digits of the last one ended, wrapped at four million: a
    // start of 3999990 with an offset of 20 would give 10. It is worked out before the dialog
    // opens, from the picture on the screen.
    const std::int64_t next = (static_cast<std::int64_t>(StartDigit) + StartOffset) % 4000000;
    ASSERT_TRUE(Configure([](TForm2& dialog) {
        SpecifyStart(dialog, "{Home}{Del}");
        return Close::Okay;
    }));
    // The refused entry still switched the random start off. With it on, the picture after the
    // resize could begin anywhere and the check at the end would not hold.
    ASSERT_FALSE(RandomStart);
    ResizeClient(640, 480);
    EXPECT_TRUE(Form1->Timer1.Enabled());
    Advance(100);
    EXPECT_EQ(ShownStartDigit, next);
}

// The window size.

struct ExplicitSize {
    const char* name;
    // An empty string leaves the field showing the current client size.
    const char* widthKeys;
    const char* heightKeys;
    int width, height;
    // True if the size differs from 908 by 606. The new picture then waits 100 ms instead of 10.
    bool fit;
};

void PrintTo(const ExplicitSize& c, std::ostream* os) { *os << c.name; }

class ExplicitSizeTest : public CycleTest, public testing::WithParamInterface<ExplicitSize> { };

TEST_P(ExplicitSizeTest, OkayGivesTheClientTheTypedSize)
{
    const ExplicitSize& c = GetParam();
    StartWithDigits(PiDigits);
    // The key sequences overwrite the digits of exactly this size. From another one they could
    // leave an old digit standing behind the typed ones.
    ASSERT_EQ(Form1->ClientWidth(), 908);
    ASSERT_EQ(Form1->ClientHeight(), 606);
    ASSERT_TRUE(Configure([&c](TForm2& dialog) {
        Type(dialog.MaskEdit2, c.widthKeys);
        Type(dialog.MaskEdit3, c.heightKeys);
        return Close::Okay;
    }));
    EXPECT_EQ(Form1->ClientWidth(), c.width);
    EXPECT_EQ(Form1->ClientHeight(), c.height);
    // Fitted to it before the flow ended.
    EXPECT_EQ(PixelsPerLine, c.width);
    EXPECT_EQ(LineCount, c.height);
    EXPECT_EQ(Form1->StringGrid1.Width(), c.width);
    EXPECT_EQ(Form1->StringGrid1.Height(), c.height);
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    const int wait = c.fit ? 100 : 10;
    EXPECT_EQ(Form1->Timer1.Interval(), wait);
    RecordTimerEvents();
    const std::int64_t okay = Now();
    // Stopping one millisecond short and then taking the last one pins the moment of the picture
    // from both sides.
    Advance(wait - 1);
    EXPECT_TRUE(events_.empty());
    Advance(1);
    EXPECT_EQ(events_, (Events{{okay + wait, 1}}));
    EXPECT_TRUE(boxes_.empty());
}

// "{Home}0{Del}{Right}{Del}" turns "908" into "008", then "0 8", then "0", and a size of zero is
// accepted. Retyping the same numbers counts as no change, because the sizes are compared and not
// the keystrokes. The width takes four digits, the height three.
const ExplicitSize ExplicitSizes[] = {
    {"BothChanged", "{Home}640", "{Home}480", 640, 480, true},
    {"WidthChanged", "{Home}640", "", 640, 606, true},
    {"HeightChanged", "", "{Home}480", 908, 480, true},
    {"FourDigitWidth", "{Home}1000", "", 1000, 606, true},
    {"Unchanged", "", "", 908, 606, false},
    {"RetypedUnchanged", "{Home}908", "{Home}606", 908, 606, false},
    {"LargestTheFieldsTake", "{Home}9999", "{Home}999", 9999, 999, true},
    {"Nothing", "{Home}0{Del}{Right}{Del}", "{Home}0{Del}{Right}{Del}", 0, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ExplicitSizeTest, testing::ValuesIn(ExplicitSizes),
                         [](const testing::TestParamInfo<ExplicitSize>& info) { return info.param.name; });

TEST_F(FlowTest, MaximizeScreenMaximizesThenATypedSizeMakesItNormal)
{
    StartWithDigits(PiDigits);
    ASSERT_TRUE(Configure([](TForm2& dialog) {
        Click(dialog.CheckBox1);
        return Close::Okay;
    }));
    EXPECT_EQ(Form1->WindowState(), TWindowState::wsMaximized);
    EXPECT_TRUE(Form1->Widget()->isMaximized());
    const int maxWidth = Form1->ClientWidth(), maxHeight = Form1->ClientHeight();
    // If maximizing left the size at 908 by 606, the checks below could not tell a fitted picture
    // from the old one.
    EXPECT_NE(std::pair(maxWidth, maxHeight), std::pair(908, 606));
    // Fitted before the flow ended; a new picture 100 ms later.
    EXPECT_EQ(PixelsPerLine, maxWidth);
    EXPECT_EQ(LineCount, maxHeight);
    EXPECT_EQ(Form1->StringGrid1.Width(), maxWidth);
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 100);
    EXPECT_FALSE(Form1->Timer2.Enabled());
    RecordTimerEvents();
    std::int64_t okay = Now();
    Advance(99);
    EXPECT_TRUE(events_.empty());
    Advance(1);
    EXPECT_EQ(events_, (Events{{okay + 100, 1}}));

    // The next showing shows the maximized size, in its hidden fields; "Okay"
    // again fits again.
    std::string width, height;
    // Starts as true so that the expected false has to come from the lambda.
    bool fieldsShown = true;
    ASSERT_TRUE(Configure([&](TForm2& dialog) {
        width = dialog.MaskEdit2.Text();
        height = dialog.MaskEdit3.Text();
        fieldsShown = ShownOn(dialog.MaskEdit2) || ShownOn(dialog.MaskEdit3);
        return Close::Okay;
    }));
    EXPECT_EQ(width, std::to_string(maxWidth));
    EXPECT_EQ(height, std::to_string(maxHeight));
    EXPECT_FALSE(fieldsShown);
    EXPECT_EQ(Form1->WindowState(), TWindowState::wsMaximized);
    // The size has not changed this time, yet the wait is 100 and not 10: with the box still
    // ticked, "Okay" fits again.
    EXPECT_EQ(Form1->Timer1.Interval(), 100);
    // Recording is still on from the first part, so the earlier picture has to be cleared out
    // before the exact comparison.
    events_.clear();
    okay = Now();
    Advance(100);
    EXPECT_EQ(events_, (Events{{okay + 100, 1}}));

    // A typed size returns the window to normal first.
    ASSERT_TRUE(Configure([](TForm2& dialog) {
        // The box has been ticked since the first showing, so this click unticks it and lets the
        // typed size count.
        Click(dialog.CheckBox1);
        Type(dialog.MaskEdit2, "{Home}640");
        Type(dialog.MaskEdit3, "{Home}480");
        return Close::Okay;
    }));
    EXPECT_EQ(Form1->WindowState(), TWindowState::wsNormal);
    EXPECT_FALSE(Form1->Widget()->isMaximized());
    EXPECT_EQ(Form1->ClientWidth(), 640);
    EXPECT_EQ(Form1->ClientHeight(), 480);
    EXPECT_EQ(PixelsPerLine, 640);
    EXPECT_EQ(LineCount, 480);
    EXPECT_EQ(Form1->Timer1.Interval(), 100);
    EXPECT_TRUE(boxes_.empty());
}

// A sequence the long random runs ran into: the main window is maximized,
// then made smaller, then maximized again from the dialog, which must
// maximize it although the window was maximized once before.
TEST_F(FlowTest, MaximizeAgainAfterTheMaximizedWindowWasResized)
{
    StartWithDigits(PiDigits);
    const auto maximize = [this] {
        bool answered = false;
        AnswerDialog([&answered](TForm2& dialog) {
            answered = true;
            dialog.CheckBox1.SetChecked(true);
            return 1;
        });
        ReleaseKey(Qt::Key_Escape);
        ASSERT_TRUE(answered);
    };
    ASSERT_NO_FATAL_FAILURE(maximize());
    ASSERT_TRUE(Form1->Widget()->isMaximized());
    const std::pair first(Form1->ClientWidth(), Form1->ClientHeight());

    ResizeClient(61, 9);
    ASSERT_EQ(std::pair(PixelsPerLine, LineCount), std::pair(61, 9));
    ASSERT_NO_FATAL_FAILURE(maximize());
    EXPECT_TRUE(Form1->Widget()->isMaximized());
    EXPECT_EQ(std::pair(Form1->ClientWidth(), Form1->ClientHeight()), first);
    EXPECT_EQ(std::pair(PixelsPerLine, LineCount), std::pair(Form1->ClientWidth(), Form1->ClientHeight()));
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 100);
}

TEST_F(FlowTest, AClientTallerThanTheHeightFieldIsShownWholeAndKept)
{
    StartWithDigits(PiDigits);
    // A height of four digits, one more than can be typed into its field. Were it cut to three,
    // "Okay" would see a different number and resize the window.
    ResizeClient(700, 1050);
    ASSERT_EQ(Form1->ClientHeight(), 1050);
    // Lets the picture that follows the resize be painted before the dialog opens.
    Advance(100);
    std::string shown, readBack;
    ASSERT_TRUE(Configure([&](TForm2& dialog) {
        shown = Shown(dialog.MaskEdit3);
        readBack = dialog.MaskEdit3.Text();
        return Close::Okay;
    }));
    EXPECT_EQ(shown, "1050");
    EXPECT_EQ(readBack, "1050");
    EXPECT_EQ(Form1->ClientWidth(), 700);
    EXPECT_EQ(Form1->ClientHeight(), 1050);
    EXPECT_EQ(Form1->Timer1.Interval(), 10); // no fit
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(FlowTest, TheSizeFieldsShowTheClientSizeAtEveryShowing)
{
    StartWithDigits(PiDigits);
    std::vector<std::string> texts;
    ASSERT_TRUE(Configure([&](TForm2& dialog) {
        texts.push_back(dialog.MaskEdit2.Text());
        texts.push_back(dialog.MaskEdit3.Text());
        // Leaves "508" in the width field. After "Cancel" the next showing must replace it with
        // the real width, while the 42 in the starting digit's field stays.
        Type(dialog.MaskEdit2, "{Home}5");
        Pick(dialog.RadioGroup2, 1);
        Type(dialog.MaskEdit1, "{Home}42");
        return Close::Cancel;
    }));
    ResizeClient(640, 480);
    ASSERT_TRUE(Configure([&](TForm2& dialog) {
        texts.push_back(dialog.MaskEdit2.Text());
        texts.push_back(dialog.MaskEdit3.Text());
        texts.push_back(dialog.MaskEdit1.Text()); // the flow leaves it alone
        return Close::Cancel;
    }));
    EXPECT_EQ(texts, (std::vector<std::string>{"908", "606", "640", "480", "42"}));
}

// "Cancel", the frame and "Exit".

class CancelTest : public CycleTest, public testing::WithParamInterface<std::pair<int, Close>> { };

TEST_P(CancelTest, PutsTheArmedTimerBackWithAFullCountdown)
{
    const auto [number, how] = GetParam();
    StartWithDigits(PiDigits);
    if (number == 1)
        Advance(10000); // reversed: waiting to paint
    Advance(4000); // 4 s of the 10 s have passed
    RecordTimerEvents();
    ASSERT_TRUE(Configure([how](TForm2& dialog) {
        Pick(dialog.RadioGroup1, 3);
        Type(dialog.MaskEdit2, "{Home}640");
        return how;
    }));
    TTimer& armed = number == 1 ? Form1->Timer1 : Form1->Timer2;
    TTimer& other = number == 1 ? Form1->Timer2 : Form1->Timer1;
    EXPECT_TRUE(armed.Enabled());
    EXPECT_FALSE(other.Enabled());
    EXPECT_EQ(PaintDelay, 10000);
    EXPECT_EQ(ReverseDelay, 10000);
    EXPECT_EQ(Form1->ClientWidth(), 908);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_FALSE(StopFlag);
    const std::int64_t closed = Now();
    Advance(9999);
    EXPECT_TRUE(events_.empty());
    Advance(1);
    EXPECT_EQ(events_, (Events{{closed + 10000, number}}));
}

INSTANTIATE_TEST_SUITE_P(EachTimer, CancelTest,
                         testing::Values(std::pair{1, Close::Cancel}, std::pair{2, Close::Cancel},
                                         std::pair{1, Close::Frame}, std::pair{2, Close::Frame}),
                         [](const testing::TestParamInfo<std::pair<int, Close>>& info) {
                             return std::string(info.param.second == Close::Frame ? "Frame" : "Cancel") + "_Timer"
                                    + std::to_string(info.param.first);
                         });

TEST_F(FlowTest, ACancelledDelayIsShownAgainAndALaterOkayAppliesIt)
{
    StartWithDigits(PiDigits);
    ASSERT_TRUE(Configure([](TForm2& dialog) {
        Pick(dialog.RadioGroup1, 3);
        return Close::Cancel;
    }));
    EXPECT_EQ(PaintDelay, 10000);
    int shownItem = -1;
    // Nothing is picked in this showing. "Okay" takes what the dialog displays, and that is still
    // the item from the cancelled one.
    ASSERT_TRUE(Configure([&shownItem](TForm2& dialog) {
        shownItem = dialog.RadioGroup1.ItemIndex();
        return Close::Okay;
    }));
    EXPECT_EQ(shownItem, 3);
    EXPECT_EQ(PaintDelay, 60000);
    EXPECT_EQ(ReverseDelay, 60000);
}

TEST_F(FlowTest, ExitEndsTheProgramAndAppliesNothing)
{
    StartWithDigits(PiDigits);
    // Three entries that "Okay" would have applied, so the unchanged values below mean something.
    ASSERT_TRUE(Configure([](TForm2& dialog) {
        Pick(dialog.RadioGroup1, 3);
        Pick(dialog.RadioGroup2, 1);
        Type(dialog.MaskEdit2, "{Home}640");
        return Close::Exit;
    }));
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    EXPECT_EQ(PaintDelay, 10000);
    EXPECT_TRUE(RandomStart);
    EXPECT_EQ(Form1->ClientWidth(), 908);
    RecordTimerEvents();
    Advance(60000);
    EXPECT_TRUE(events_.empty());
    // Has to return because the program is already terminated; if it went on processing events,
    // the test would hang here.
    Application->Run(); // returns at once
}

// While paused.

TEST_F(FlowTest, OkayWhilePausedPaintsAndKeepsThePause)
{
    StartWithDigits(PiDigits);
    DoubleClick();
    ASSERT_EQ(PauseState, 2);
    ASSERT_TRUE(Configure([](TForm2&) { return Close::Okay; }));
    EXPECT_EQ(PauseState, 2);
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 10);
    RecordTimerEvents();
    const std::int64_t okay = Now();
    Advance(10);
    EXPECT_EQ(events_, (Events{{okay + 10, 1}}));
    EXPECT_EQ(Form1->Caption(), PaintedCaption(ShownStartDigit));
    // The next double-click resumes the recorded timer.
    DoubleClick();
    EXPECT_EQ(PauseState, 0);
    EXPECT_TRUE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Timer2.Interval(), 100);
    EXPECT_FALSE(Form1->Timer1.Enabled());
}

TEST_F(FlowTest, CancelWhilePausedStaysPaused)
{
    StartWithDigits(PiDigits);
    DoubleClick();
    ASSERT_EQ(PauseState, 2);
    // The pause has already switched both timers off, so putting back what was found at ESC leaves
    // them off, and the caption still shows the pause.
    ASSERT_TRUE(Configure([](TForm2&) { return Close::Cancel; }));
    EXPECT_EQ(PauseState, 2);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Caption(), PausedCaption);
    RecordTimerEvents();
    Advance(60000);
    EXPECT_TRUE(events_.empty());
}

// Which releases open the dialog.

TEST_F(FlowTest, EscapeOpensTheDialogWhateverTheModifiersAndTheFocus)
{
    StartWithDigits(PiDigits);
    const std::pair<const char*, QWidget*> targets[] = {
        {"grid", Form1->StringGrid1.Widget()},
        {"main window", Form1->Widget()},
    };
    for (const auto& [name, target] : targets) {
        for (Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
              Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            SCOPED_TRACE(std::string(name) + " with modifiers " + std::to_string(modifiers.toInt()));
            EXPECT_TRUE(DialogOpensOnRelease(target, Qt::Key_Escape, modifiers));
        }
    }
}

// ESC released in the main window opens the dialog whatever window got its
// press: another program's, whose press the program never sees, or the
// error report of a refused starting digit, which the press closes; the
// release then comes to the main window once the report is gone.
TEST_F(FlowTest, EscapeReleasedInTheMainWindowOpensTheDialogWhereverItWasPressed)
{
    StartWithDigits(PiDigits);
    for (QWidget* target : {Form1->StringGrid1.Widget(), Form1->Widget()}) {
        SCOPED_TRACE(target == Form1->Widget() ? "main window" : "grid");
        int showings = 0;
        AnswerDialog([&showings](TForm2&) {
            ++showings;
            return 2; // Cancel
        });
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
        EXPECT_EQ(showings, 1) << "pressed in another program";
        Application->ProcessMessages();
    }

    application_->SetMessageBoxResponder([this](const MessageBoxRequest& request) {
        boxes_.push_back({request.text, request.caption, request.flags, Form1->Caption(), Form2 != nullptr});
        QCoreApplication::postEvent(Form1->Widget()->focusWidget(),
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        return IDOK;
    });
    int showings = 0;
    ASSERT_TRUE(Configure([&showings](TForm2& dialog) {
        ++showings;
        SpecifyStart(dialog, "{Home}{Del}");
        return Close::Okay;
    }));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "'' is not a valid integer value.");
    AnswerDialog([&showings](TForm2&) {
        ++showings;
        return 2; // Cancel
    });
    Application->ProcessMessages();
    EXPECT_EQ(showings, 2) << "the release after the report opened no dialog";
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(FlowTest, OtherReleasedKeysDoNothing)
{
    StartWithDigits(PiDigits); // Timer2 due at 10100
    RecordTimerEvents();
    const int keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_A,      Qt::Key_Q,
                        Qt::Key_1,      Qt::Key_F1,    Qt::Key_Shift, Qt::Key_Delete, Qt::Key_Tab};
    for (int key : keys) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(DialogOpensOnRelease(Form1->StringGrid1.Widget(), key));
        EXPECT_FALSE(DialogOpensOnRelease(Form1->Widget(), key));
        Advance(100);
    }
    // The countdown in progress went on untouched.
    Advance(10100 - Now());
    EXPECT_EQ(events_, (Events{{10100, 2}}));
}

TEST_F(FlowTest, EscapeAfterTheMainWindowClosedDoesNothing)
{
    StartWithDigits(PiDigits);
    Form1->Widget()->close();
    // Makes sure that closing the window has set the flag, so the releases below reach a stopped
    // program and not a running one.
    ASSERT_TRUE(StopFlag);
    EXPECT_FALSE(DialogOpensOnRelease(Form1->StringGrid1.Widget(), Qt::Key_Escape));
    EXPECT_FALSE(DialogOpensOnRelease(Form1->Widget(), Qt::Key_Escape));
    EXPECT_TRUE(Form1->Timer2.Enabled()); // left as it was
}

// A start-up message box is up before the dialog has been created.
struct EarlyBox {
    const char* name;
    const char* digits; // nullptr: no digit file
    const char* box;
    // Whether the program is terminated after the box; otherwise start-up goes on to arm Timer1.
    bool ends;
};

void PrintTo(const EarlyBox& c, std::ostream* os) { *os << c.name; }

class EscapeBeforeTheDialogTest : public CycleTest, public testing::WithParamInterface<EarlyBox> { };

TEST_P(EscapeBeforeTheDialogTest, DoesNothing)
{
    const EarlyBox& c = GetParam();
    // With no digits given, no file is written, which is what brings up the message about the
    // missing one.
    if (c.digits)
        WriteDigitFile(c.digits);
    bool dialogExisted = true;
    // Runs while the box is up and releases ESC from inside it. The box is recorded first, so a
    // further message caused by the key would make a second entry and fail the count below.
    Application->SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        boxes_.push_back({request.text, request.caption, request.flags, Form1->Caption(), Form2 != nullptr});
        dialogExisted = Form2 != nullptr;
        ReleaseKey(Qt::Key_Escape);
        return IDOK;
    });
    Start();
    EXPECT_FALSE(dialogExisted);
    ASSERT_EQ(boxes_.size(), 1u); // no second report from the release
    EXPECT_EQ(boxes_[0].text, c.box);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_FALSE(SavedTimer1Enabled);
    EXPECT_FALSE(SavedTimer2Enabled);
    EXPECT_EQ(Application->Terminated(), c.ends);
    if (!c.ends) {
        // Start-up went on as usual.
        EXPECT_TRUE(Form1->Timer1.Enabled());
        EXPECT_EQ(Form1->Timer1.Interval(), 100);
    }
}

// A byte that is no digit is reported and start-up continues; a missing file is reported and ends
// the program.
const EarlyBox EarlyBoxes[] = {
    {"BadByte", "3.14", "'.' is not a valid integer value.", false},
    {"MissingFile", nullptr, "Required file QUENBARROW.DIG not found", true},
};

INSTANTIATE_TEST_SUITE_P(Boxes, EscapeBeforeTheDialogTest, testing::ValuesIn(EarlyBoxes),
                         [](const testing::TestParamInfo<EarlyBox>& info) { return info.param.name; });

TEST_F(FlowTest, ADialogLeftVisibleIsHiddenBeforeItIsShownModally)
{
    StartWithDigits(PiDigits);
    // Makes the dialog visible outside the flow. It must still open modally, raise no message and
    // be hidden again afterwards.
    Form2->SetVisible(true);
    EXPECT_TRUE(Configure([](TForm2&) { return Close::Cancel; }));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(Form2->Visible());
}

TEST_F(FlowTest, TheMainWindowIsActiveAgainOnceTheDialogCloses)
{
    StartWithDigits(PiDigits);
    // Activation reaches the widgets through window events, so they have to be processed before
    // the active window is asked for.
    SettleWindows();
    ASSERT_EQ(QApplication::activeWindow(), Form1->Widget());
    ASSERT_TRUE(Configure([](TForm2&) {
        // Gives the dialog time to become active. Otherwise the main window might not have lost
        // activation at all, and the last checks would prove nothing.
        SettleWindows();
        return Close::Cancel;
    }));
    SettleWindows();
    EXPECT_EQ(QApplication::activeWindow(), Form1->Widget());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == Form1->Widget() || focus == Form1->StringGrid1.Widget());
}

// ESC handled inside a pass.

class EscapeInAPassTest : public CycleTest, public testing::WithParamInterface<Close> { };

TEST_P(EscapeInAPassTest, InTheReversalsFirstPump)
{
    const Close how = GetParam();
    StartWithDigits(PiDigits);
    auto reverse = Form1->Timer2.OnTimer;
    Form1->Timer2.OnTimer = [reverse] {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(Form1->StringGrid1.Widget(),
                                        new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier));
        reverse();
    };
    auto saved = std::make_shared<std::pair<bool, bool>>();
    AnswerDialog([saved, how](TForm2& dialog) {
        *saved = {SavedTimer1Enabled, SavedTimer2Enabled};
        Click(how == Close::Okay ? dialog.Button1 : dialog.Button2);
        return dialog.ModalResult();
    });
    Advance(10000); // the reversal at 10100
    Form1->Timer2.OnTimer = reverse;
    // The flow found both timers off.
    EXPECT_EQ(*saved, std::pair(false, false));
    // The pass went on to its end and armed Timer1.
    EXPECT_NE(Form1->Caption().find("(pixels reversed)"), std::string::npos);
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
    RecordTimerEvents();
    Advance(10000);
    // After "Okay" its 10 ms stand; after "Cancel" the pass's own delay.
    const std::int64_t expected = how == Close::Okay ? 10110 : 20100;
    EXPECT_EQ(events_.at(0), std::pair(expected, 1));
}

INSTANTIATE_TEST_SUITE_P(OkayOrCancel, EscapeInAPassTest, testing::Values(Close::Okay, Close::Cancel),
                         [](const testing::TestParamInfo<Close>& info) {
                             return info.param == Close::Okay ? "Okay" : "Cancel";
                         });

} // namespace
