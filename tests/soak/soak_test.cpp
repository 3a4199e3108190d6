// SPDX-License-Identifier: MIT
// Soak: the whole program on the virtual clock through a long random run of
// time steps, resizes, configuration dialogs (Okay and Cancel with random
// choices and field texts), pauses and stray keys, until ten thousand
// pictures and reversals have been painted. Every picture is checked against
// the digits it was painted from, every reversal against the picture it
// inverted, and after every step the program's standing rules are checked:
// the geometry follows the client area, the batch size follows the geometry,
// the delays agree, the cycle is armed exactly when it should be, and every
// message box is the one that step had to show. The run ends with "Exit" and
// the close of the main window; the digit store must then be what was loaded.
//
// A failure names the seed and the step; the same seed replays the same
// steps (only the program's own random starting digits differ from run to
// run, and they are checked against their range, not against a value).

#include "support/Captions.h"
#include "support/ExpectedPicture.h"
#include "support/FoldedDigits.h"
#include "tests/support/ProgramFixture.h"

#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Capacity = 4'000'000;
constexpr std::int32_t LastStart = Capacity - 1;
constexpr int PassTarget = 10'000; // pictures and reversals to paint
constexpr int EventLimit = 200'000; // a run that needs more has stalled
constexpr std::int64_t LargeCells = 100'000;
const std::regex LinePattern(LineCaptionPattern);
const std::regex ReversingPattern(ReversingCaptionPattern);
constexpr std::int32_t Delays[] = {10000, 20000, 30000, 60000};

// The digit file and the values the store must hold after loading it.
struct Digits {
    std::string text;
    std::vector<std::uint8_t> folded; // index 1 to Capacity; 0 past the file
    std::uint64_t checksum = 0;
};

std::uint64_t Checksum(const std::uint8_t* values, std::size_t count)
{
    // Each value is mixed into the running hash, so the order counts as well as the values.
    // Callers pass data() + 1 with Capacity values, which leaves out the unused index 0.
    std::uint64_t sum = 1469598103934665603ull; // FNV-1a
    for (std::size_t i = 0; i < count; ++i)
        sum = (sum ^ values[i]) * 1099511628211ull;
    return sum;
}

// Random digits 0 to 9 after a 9 and an 8 that come before any odd or even
// value has been stored, so that both fold to 0.
Digits MakeDigits(std::uint32_t seed, std::int32_t count)
{
    Digits digits;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> digit(0, 9);
    digits.text = "98";
    digits.text.reserve(static_cast<std::size_t>(count));
    // The two leading digits count towards the total, so the text ends up exactly `count`
    // characters long for any count of two or more.
    while (static_cast<std::int32_t>(digits.text.size()) < count)
        digits.text += static_cast<char>('0' + digit(random));
    digits.folded = FoldedDigits(digits.text).values;
    // Index 0 exists only so that positions can count from one. With a file of 100,000 digits,
    // positions 100,001 to 4,000,000 hold 0, and pictures that start there are checked against
    // those zeros like any other digit.
    digits.folded.resize(Capacity + 1, 0);
    digits.checksum = Checksum(digits.folded.data() + 1, Capacity);
    return digits;
}

// The text a field reads back after the program wrote `written` into it:
// the blanks after the last digit are gone.
std::string ReadBack(std::string written)
{
    // Only trailing blanks go: "   " becomes empty, while " 7" and "1 2" stay as they are. The
    // refusal messages quote the text in this form.
    while (!written.empty() && written.back() == ' ')
        written.pop_back();
    return written;
}

// A field's text as a number: blanks first, then only digits to the end.
std::optional<std::int64_t> FieldNumber(const std::string& text)
{
    // An empty text and one of blanks alone both end here as no number. " 7" and "007" give 7, but
    // "12 3" gives none, because a blank after the first digit is not skipped.
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    // 64 bits wide, so that the range check after each digit sees the true value: at most
    // 2147483647 * 10 + 9 can arise before the loop gives up.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > 2147483647)
            return std::nullopt;
    }
    return value;
}

std::string NotANumber(const std::string& text) { return "'" + text + "' is not a valid integer value."; }
std::string PastTheEnd(const std::string& text)
{
    return "'" + text + "' is past the last starting digit, " + std::to_string(LastStart) + ".";
}

struct SoakCase {
    const char* name;
    std::uint32_t seed;
    std::int32_t digitCount;
};

void PrintTo(const SoakCase& run, std::ostream* out)
{
    *out << "seed " << run.seed << ", " << run.digitCount << " digits";
}

// Seeds 1 and 3 fill the store. Seed 2 leaves most of it at 0, so a picture that starts far past
// the file is white until its reads wrap to digit 1.
const SoakCase Cases[] = {
    {"Seed1FullStore", 1, Capacity},
    {"Seed2ShortFile", 2, 100'000},
    {"Seed3FullStore", 3, Capacity},
};

// What one showing of the dialog does before it is closed. An empty choice
// leaves the control as the dialog kept it.
struct DialogPlan {
    // Handed back to the dialog as its modal result.
    int result = 2; // 1 Okay, 2 Cancel, 3 Exit
    std::optional<int> delayItem;
    std::optional<int> startItem;
    std::optional<bool> maximize;
    std::optional<std::string> startText;
    std::optional<std::string> widthText;
    std::optional<std::string> heightText;
};

// The quotes keep an empty text, a text of blanks and an untouched field apart in the step log.
std::string Quoted(const std::optional<std::string>& text) { return text ? "'" + *text + "'" : "kept"; }

std::string Describe(const DialogPlan& plan)
{
    std::ostringstream out;
    out << "ESC, " << (plan.result == 1 ? "Okay" : plan.result == 2 ? "Cancel" : "Exit");
    out << " delay " << (plan.delayItem ? std::to_string(*plan.delayItem) : "kept");
    out << " start " << (plan.startItem ? std::to_string(*plan.startItem) : "kept") << " " << Quoted(plan.startText);
    out << " maximize " << (plan.maximize ? std::to_string(*plan.maximize) : "kept");
    out << " size " << Quoted(plan.widthText) << " x " << Quoted(plan.heightText);
    return out.str();
}

class SoakTest : public ProgramFixture, public testing::WithParamInterface<SoakCase> {
protected:
    // The caption handler holds `this` and uses members of this class, so it must be cut off
    // before they are destroyed and the base class takes its turn.
    ~SoakTest() override { QObject::disconnect(captionWatch_); }

    // --- Running the steps ---

    void StartProgramWithDigits()
    {
        WriteDigitFile(digits_.text);
        Start();
        ASSERT_NE(Form1, nullptr);
        ASSERT_NE(Form2, nullptr);
        // Connected before the clock first moves, so that the progress captions of the first
        // picture are counted too. The test relies on the advance below completing exactly one
        // picture.
        captionWatch_ = FollowCaptions([this](const std::string& caption) { OnCaption(caption); });
        screen_ = Form1->Widget()->screen()->availableGeometry().size();
        Advance(100);
    }

    int Passes() const { return pictures_ + reversals_; }
    bool LargeGrid() const { return static_cast<std::int64_t>(PixelsPerLine) * LineCount > LargeCells; }
    bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    template <class T> const T& Pick(const std::vector<std::pair<T, int>>& table)
    {
        std::vector<int> weights;
        for (const auto& row : table)
            weights.push_back(row.second);
        std::discrete_distribution<std::size_t> choose(weights.begin(), weights.end());
        return table[choose(random_)].first;
    }

    std::int64_t AdvanceAmount()
    {
        // The short waits, 30 in 100, often end before a 100 ms start is due. The longest range,
        // 45 in 100, always outlasts the 10 second delay, and its upper end just reaches the 60
        // second one.
        const int kind = Between(0, 99);
        if (kind < 30)
            return Between(1, 200); // the 10 ms and 100 ms starts
        if (kind < 55)
            return Between(200, 15000);
        return Between(15000, 60000);
    }

    std::pair<int, int> LargeSize()
    {
        // The fixed sizes have 8,294,400 and 9,989,001 cells, both more than the store has digits.
        // The random sizes start at 65 x 65, only 4,225 cells, so a size from here is not certain
        // to count as a large grid.
        if (Chance(20))
            return Chance(50) ? std::pair{3840, 2160} : std::pair{9999, 999};
        return {Between(65, 3840), Between(65, 2160)};
    }

    // In the tables of field texts "#" stands for a random number.
    std::string StartText()
    {
        static const std::vector<std::pair<std::string, int>> table = {
            {"", 4},  {"   ", 3},     {"1 2", 4},     {" 7", 4},        {"007", 4}, {"0", 4},
            {"1", 4}, {"3999999", 4}, {"4000000", 4}, {"999999999", 4}, {"#", 61},
        };
        const std::string& text = Pick(table);
        if (text != "#")
            return text;
        const int kind = Between(0, 99);
        if (kind < 55)
            return std::to_string(Between(0, LastStart));
        if (kind < 75)
            return std::to_string(Between(LastStart - 2000, LastStart)); // reads wrap to digit 1
        if (kind < 90)
            return std::to_string(Between(Capacity, 999'999'999));
        return " " + std::to_string(Between(0, 9'999'999));
    }

    std::string SizeText(bool width)
    {
        static const std::vector<std::pair<std::string, int>> widths = {
            {"", 3},   {"   ", 2},  {" 7", 3},  {"12 3", 3}, {"0", 5},  {"1", 5},
            {"64", 6}, {"9999", 2}, {"999", 2}, {"#", 62},   {" #", 7},
        };
        static const std::vector<std::pair<std::string, int>> heights = {
            {"", 3},  {"   ", 2}, {" 7", 3},  {"12 3", 3}, {"0", 5},
            {"1", 5}, {"64", 6},  {"999", 2}, {"#", 64},   {" #", 7},
        };
        const std::string& text = Pick(width ? widths : heights);
        if (text == "#")
            return std::to_string(Between(0, 64));
        if (text == " #")
            return " " + std::to_string(Between(0, 64));
        return text;
    }

    DialogPlan MakePlan(int result)
    {
        DialogPlan plan;
        plan.result = result;
        // The item is an index into Delays, so the 10 second delay is chosen twice as often as
        // each of the others.
        if (Chance(70))
            plan.delayItem = Pick(std::vector<std::pair<int, int>>{{0, 40}, {1, 20}, {2, 20}, {3, 20}});
        // Item 1 takes the start from the text field, item 0 asks for random starts.
        if (Chance(60))
            plan.startItem = Chance(50) ? 1 : 0;
        // Fewer than 4 plans in 100 tick the box and over half clear it. Clearing matters because
        // the dialog keeps its tick: left alone, each later "Okay" would maximize again and never
        // reach the size fields.
        if (Chance(60))
            plan.maximize = Chance(6);
        if (Chance(60))
            plan.startText = StartText();
        // Both sizes are typed or neither. Untouched fields show the current client size, which
        // leads "Okay" into its branch for an unchanged size.
        if (Chance(65)) {
            plan.widthText = SizeText(true);
            plan.heightText = SizeText(false);
        }
        return plan;
    }

    void Remember(std::string step)
    {
        recent_.push_back(std::move(step));
        if (recent_.size() > 40)
            recent_.pop_front();
    }

    void DumpRecent() const
    {
        std::cerr << "Steps leading to the failure (seed " << GetParam().seed << "):\n";
        for (const std::string& step : recent_)
            std::cerr << "  " << step << "\n";
    }

    // --- Captions: every pass is followed caption by caption ---

    void OnCaption(const std::string& caption)
    {
        if (caption.rfind(CaptionPrefix, 0) != 0) {
            ADD_FAILURE() << "caption without the title: \"" << caption << "\"";
            return;
        }
        if (caption == PausedCaption)
            return;
        if (caption == PaintedCaption(ShownStartDigit)) {
            PictureDone();
            return;
        }
        if (caption == ReversedCaption(ShownStartDigit)) {
            ReversalDone();
            return;
        }
        if (std::regex_match(caption, LinePattern)) {
            ++paintLine_;
            EXPECT_EQ(caption, LineCaption(ShownStartDigit, paintLine_, LineCount));
            return;
        }
        if (std::regex_match(caption, ReversingPattern)) {
            EXPECT_EQ(caption, ReversingCaption(ShownStartDigit, reverseLine_, LineCount));
            if (reverseLine_ == 0)
                TakeBeforeReversal();
            ++reverseLine_;
            return;
        }
        ADD_FAILURE() << "unexpected caption: \"" << caption << "\"";
    }

    // The picture just written, worked out from the digits by the layout rule.
    void PictureDone()
    {
        const std::int32_t P = PixelsPerLine, L = LineCount, N = ShownStartDigit;
        EXPECT_EQ(paintLine_, L + 1) << "progress captions of the picture";
        paintLine_ = 0;
        EXPECT_FALSE(Form1->Timer1.Enabled());
        EXPECT_EQ(Form1->Timer1.Interval(), PaintDelay);
        EXPECT_FALSE(Form1->Timer2.Enabled());
        EXPECT_EQ(RandomStart, modelRandom_);
        ASSERT_GE(N, 0);
        ASSERT_LE(N, LastStart);
        const ExpectedPicture picture(P, L);
        const std::int64_t read = picture.DigitsRead();
        if (RandomStart) {
            std::int64_t span = Capacity - static_cast<std::int64_t>(std::max(P, 1)) * std::max(L, 1);
            if (span < 1)
                span = std::max<std::int64_t>(1, Capacity - read);
            EXPECT_GE(N, 1);
            EXPECT_LE(N, span) << "random start for a grid of " << P << " x " << L;
        } else {
            EXPECT_EQ(N, (modelStart_ + modelOffset_) % Capacity)
                << "specified start after " << modelStart_ << " with offset " << modelOffset_;
        }
        const std::int64_t last = ExpectedPicture::StorePosition(N, read - 1);
        wrapped_ += N + read > Capacity;
        EXPECT_EQ(StartDigit, last);
        EXPECT_EQ(StartOffset, static_cast<std::int64_t>(L) * P);
        modelStart_ = last;
        modelOffset_ = static_cast<std::int64_t>(L) * P;

        const auto digit = [&](std::int64_t k) {
            return digits_.folded[static_cast<std::size_t>(ExpectedPicture::StorePosition(N, k))];
        };
        std::int64_t wrong = 0;
        std::string first;
        const auto check = [&](std::int32_t c, std::int32_t l, ColourLetter expected) {
            if (CellColours(c, l) == expected)
                return;
            if (wrong++ == 0)
                first = "position " + std::to_string(c) + " of line " + std::to_string(l) + " holds '"
                        + static_cast<char>(CellColours(c, l)) + "', expected '" + static_cast<char>(expected) + "'";
        };
        for (std::int32_t l = 0; l <= L + 1; ++l)
            for (std::int32_t c = 0; c < picture.PositionsOn(l); ++c)
                check(c, l, static_cast<ColourLetter>(picture.LetterAt(c, l, digit)));
        EXPECT_EQ(wrong, 0) << "picture " << P << " x " << L << " from digit " << N << ": " << first;

        ++pictures_;
        CountPass();
    }

    void TakeBeforeReversal()
    {
        // The size goes with the copy, so that ReversalDone can tell whether the copy still fits
        // the grid before it walks through it.
        reversedWidth_ = PixelsPerLine;
        reversedHeight_ = LineCount;
        beforeReversal_.resize(static_cast<std::size_t>(PixelsPerLine + 1) * (LineCount + 1));
        // Filled column by column. ReversalDone reads the copy with the same nesting of loops, and
        // the two must stay alike.
        std::size_t k = 0;
        for (std::int32_t c = 0; c <= PixelsPerLine; ++c)
            for (std::int32_t l = 0; l <= LineCount; ++l)
                beforeReversal_[k++] = CellColours(c, l);
    }

    // Every position of the P + 1 by L + 1 area flipped: 'B' to 'W', anything
    // else to 'B'.
    void ReversalDone()
    {
        const std::int32_t P = PixelsPerLine, L = LineCount;
        EXPECT_EQ(reverseLine_, L + 1) << "progress captions of the reversal";
        reverseLine_ = 0;
        EXPECT_FALSE(Form1->Timer1.Enabled());
        EXPECT_FALSE(Form1->Timer2.Enabled());
        EXPECT_EQ(Form1->Timer2.Interval(), ReverseDelay);
        ASSERT_EQ(std::pair(P, L), std::pair(reversedWidth_, reversedHeight_)) << "geometry changed in a reversal";
        std::int64_t wrong = 0;
        std::size_t k = 0;
        for (std::int32_t c = 0; c <= P; ++c)
            for (std::int32_t l = 0; l <= L; ++l) {
                const ColourLetter expected = beforeReversal_[k++] == u8'B' ? u8'W' : u8'B';
                wrong += CellColours(c, l) != expected;
            }
        EXPECT_EQ(wrong, 0) << "positions not flipped in a reversal of " << P << " x " << L;
        ++reversals_;
        CountPass();
    }

    void CountPass()
    {
        // The main loop reads this count to decide when a large grid has had its passes and must
        // shrink.
        ++passesAtGeometry_;
        if (LargeGrid())
            ++largePasses_;
    }

    // --- What holds after every step ---

    void CheckStanding()
    {
        const std::int32_t P = PixelsPerLine, L = LineCount;
        EXPECT_FALSE(StopFlag);
        EXPECT_EQ(TitleText, CaptionPrefix);
        EXPECT_EQ(RepaintBatch, (P - 1) * (L - 1));
        EXPECT_EQ(P, Form1->ClientWidth());
        EXPECT_EQ(L, Form1->ClientHeight());
        EXPECT_EQ(Form1->StringGrid1.ColCount(), std::max(P, 1));
        EXPECT_EQ(Form1->StringGrid1.RowCount(), std::max(L, 1));
        EXPECT_GE(PauseState, 0);
        EXPECT_LE(PauseState, 2);
        EXPECT_EQ(ReverseDelay, PaintDelay);
        EXPECT_NE(std::find(std::begin(Delays), std::end(Delays), PaintDelay), std::end(Delays)) << PaintDelay;
        if (!okayed_) {
            EXPECT_EQ(PaintDelay, 10000);
        }
        EXPECT_GE(CellColours.Columns(), P + 1);
        EXPECT_GE(CellColours.Lines(), L + 2);
        EXPECT_GE(ShownStartDigit, 0);
        EXPECT_LE(ShownStartDigit, Capacity);
        EXPECT_GE(StartDigit, 0);
        EXPECT_LE(StartDigit, Capacity);
        EXPECT_FALSE(Form2->Visible());
        const int armed = int{Form1->Timer1.Enabled()} + int{Form1->Timer2.Enabled()};
        if (halted_) {
            EXPECT_EQ(armed, 0) << "the cycle should be halted";
        } else {
            EXPECT_EQ(armed, 1) << "the cycle should have exactly one timer armed";
        }
        CheckBoxes();
    }

    void ExpectBox(const std::string& text)
    {
        // The box has already been shown by the time this is called. The text waits here until
        // CheckBoxes compares it at the end of the step.
        expectedBoxes_.push_back(text);
        ++refusals_;
    }

    void CheckBoxes()
    {
        std::vector<std::string> shown;
        for (std::size_t i = boxesSeen_; i < boxes_.size(); ++i) {
            shown.push_back(boxes_[i].text);
            EXPECT_EQ(boxes_[i].caption, ApplicationTitle) << boxes_[i].text;
            EXPECT_EQ(boxes_[i].flags, MB_OK | MB_ICONERROR) << boxes_[i].text;
        }
        EXPECT_EQ(shown, expectedBoxes_);
        boxesSeen_ = boxes_.size();
        expectedBoxes_.clear();
    }

    // The grid's canvas shows the colour matrix once the messages are done.
    void CheckCanvas()
    {
        const std::int32_t P = PixelsPerLine, L = LineCount;
        // At most 4,096 cells, which takes in each of the small sizes from 0 to 64.
        if (static_cast<std::int64_t>(P) * L > 64 * 64)
            return;
        int wrong = 0;
        // Only the P x L pixels are compared. The matrix has one more position on each line and
        // further lines below, and those are not looked at here.
        for (std::int32_t y = 0; y < L; ++y)
            for (std::int32_t x = 0; x < P; ++x)
                wrong += CanvasWhite(x, y) != (CellColours(x, y) == u8'W');
        EXPECT_EQ(wrong, 0) << "canvas pixels that differ from the colour matrix, grid " << P << " x " << L;
    }

    // Holds the intervals and not the time left, so two equal snapshots do not prove that a
    // countdown was not started afresh.
    struct Timers {
        bool on1, on2;
        std::int32_t interval1, interval2;
        bool operator==(const Timers&) const = default;
    };
    static Timers TimersNow()
    {
        return {Form1->Timer1.Enabled(), Form1->Timer2.Enabled(), Form1->Timer1.Interval(), Form1->Timer2.Interval()};
    }

    // --- The steps ---

    void StepAdvance(std::int64_t ms)
    {
        const int before = Passes();
        // Stays empty while the cycle is halted, as no pass can be demanded then.
        std::optional<std::int32_t> due;
        if (!halted_)
            due = Form1->Timer1.Enabled() ? Form1->Timer1.Interval() : Form1->Timer2.Interval();
        Advance(ms);
        // A countdown never exceeds its timer's interval.
        if (due && ms >= *due) {
            // Only a wait at least as long as the interval has to bring a pass. A shorter one may
            // bring one or not, depending on how much of the countdown had already run.
            EXPECT_GT(Passes(), before) << "no pass within " << ms << " ms, interval " << *due;
        }
        CheckCanvas();
    }

    void StepResize(int width, int height)
    {
        const std::pair before(Form1->ClientWidth(), Form1->ClientHeight());
        const Timers timers = TimersNow();
        const int passes = Passes();
        ResizeClient(width, height);
        // A resize only arms the timer; the picture itself comes with a later advance.
        EXPECT_EQ(Passes(), passes);
        EXPECT_EQ(Form1->ClientWidth(), width);
        EXPECT_EQ(Form1->ClientHeight(), height);
        if (std::pair(width, height) != before) {
            ExpectFitted();
        } else {
            // A resize to the present size is no fit: a running countdown keeps its interval, and
            // a halted cycle stays halted.
            EXPECT_EQ(TimersNow(), timers);
        }
    }

    void ExpectFitted()
    {
        EXPECT_EQ(PixelsPerLine, Form1->ClientWidth());
        EXPECT_EQ(LineCount, Form1->ClientHeight());
        EXPECT_TRUE(Form1->Timer1.Enabled());
        EXPECT_EQ(Form1->Timer1.Interval(), 100);
        EXPECT_FALSE(Form1->Timer2.Enabled());
        // A fit starts the cycle again whether a pause or a refused entry had halted it. The two
        // counters start over because the limits in the main loop apply to one geometry at a time.
        halted_ = false;
        passesAtGeometry_ = 0;
        eventsAtGeometry_ = 0;
    }

    void StepDoubleClick()
    {
        const std::int32_t paused = PauseState;
        const Timers timers = TimersNow();
        const std::string caption = Form1->Caption();
        DoubleClick();
        if (paused == 0) {
            EXPECT_EQ(PauseState, timers.on2 ? 2 : timers.on1 ? 1 : 0);
            EXPECT_FALSE(Form1->Timer1.Enabled());
            EXPECT_FALSE(Form1->Timer2.Enabled());
            EXPECT_EQ(Form1->Caption(), PausedCaption);
            halted_ = true;
        } else {
            EXPECT_EQ(PauseState, 0);
            EXPECT_EQ(Form1->Timer1.Enabled(), paused == 1);
            EXPECT_EQ(Form1->Timer2.Enabled(), paused == 2);
            EXPECT_EQ((paused == 1 ? Form1->Timer1 : Form1->Timer2).Interval(), 100);
            EXPECT_EQ(Form1->Caption(), caption); // a resume leaves the caption
            halted_ = false;
            ++resumes_;
        }
    }

    // A released key other than ESC changes nothing and opens no dialog.
    void StepOtherKey(int qtKey)
    {
        const Timers timers = TimersNow();
        const std::string caption = Form1->Caption();
        const std::int32_t paused = PauseState;
        // Shared pointers, because the queued call may run only after this step has returned, when
        // local variables would be gone. Clearing `armed` then keeps it from closing a dialog that
        // a later step opens.
        auto armed = std::make_shared<bool>(true);
        auto opened = std::make_shared<bool>(false);
        // If the key did open the dialog, its modal loop would hold up the test. This call runs
        // inside that loop and answers with Cancel, so the step ends with a failure instead of
        // hanging.
        QTimer::singleShot(0, [armed, opened] {
            if (*armed && Form2 && Form2->Modal()) {
                *opened = true;
                Form2->SetModalResult(2);
            }
        });
        ReleaseKey(qtKey);
        *armed = false;
        EXPECT_FALSE(*opened) << "key " << qtKey << " opened the dialog";
        EXPECT_EQ(TimersNow(), timers);
        EXPECT_EQ(Form1->Caption(), caption);
        EXPECT_EQ(PauseState, paused);
    }

    // ESC, the dialog answered by `plan`, and what the flow must leave.
    void StepDialog(const DialogPlan& plan)
    {
        const Timers timers = TimersNow();
        const std::string caption = Form1->Caption();
        const std::pair client(Form1->ClientWidth(), Form1->ClientHeight());
        const std::int32_t paused = PauseState, delay = PaintDelay, start = StartDigit, offset = StartOffset;
        const bool randomStart = RandomStart;
        const int passes = Passes();
        bool answered = false;
        std::string widthShown, heightShown;

        AnswerDialog([&](TForm2& dialog) {
            answered = true;
            // The dialog kept its choices; the size fields show the client size.
            EXPECT_EQ(dialog.RadioGroup1.ItemIndex(), dialogDelay_);
            EXPECT_EQ(dialog.RadioGroup2.ItemIndex(), dialogStart_);
            EXPECT_EQ(dialog.CheckBox1.Checked(), dialogMaximize_);
            EXPECT_EQ(dialog.MaskEdit1.Text(), dialogStartText_);
            widthShown = dialog.MaskEdit2.Text();
            heightShown = dialog.MaskEdit3.Text();
            if (plan.delayItem)
                dialog.RadioGroup1.SetItemIndex(*plan.delayItem);
            if (plan.startItem)
                dialog.RadioGroup2.SetItemIndex(*plan.startItem);
            if (plan.maximize)
                dialog.CheckBox1.SetChecked(*plan.maximize);
            if (plan.startText)
                dialog.MaskEdit1.SetText(*plan.startText);
            if (plan.widthText)
                dialog.MaskEdit2.SetText(*plan.widthText);
            if (plan.heightText)
                dialog.MaskEdit3.SetText(*plan.heightText);
            return plan.result;
        });
        ReleaseKey(Qt::Key_Escape);
        ASSERT_TRUE(answered) << "ESC did not open the dialog";
        EXPECT_EQ(widthShown, std::to_string(client.first));
        EXPECT_EQ(heightShown, std::to_string(client.second));

        dialogDelay_ = plan.delayItem.value_or(dialogDelay_);
        dialogStart_ = plan.startItem.value_or(dialogStart_);
        dialogMaximize_ = plan.maximize.value_or(dialogMaximize_);
        if (plan.startText)
            dialogStartText_ = ReadBack(*plan.startText);
        const std::string widthText = plan.widthText ? ReadBack(*plan.widthText) : widthShown;
        const std::string heightText = plan.heightText ? ReadBack(*plan.heightText) : heightShown;

        EXPECT_EQ(Passes(), passes);
        EXPECT_EQ(Form1->Caption(), caption);
        EXPECT_EQ(PauseState, paused);

        if (plan.result == 3) {
            EXPECT_TRUE(Application->Terminated());
            EXPECT_FALSE(Form1->Timer1.Enabled());
            EXPECT_FALSE(Form1->Timer2.Enabled());
            EXPECT_EQ(PaintDelay, delay);
            EXPECT_EQ(RandomStart, randomStart);
            return;
        }
        EXPECT_FALSE(Application->Terminated());
        if (plan.result == 2) {
            EXPECT_EQ(TimersNow(), timers);
            EXPECT_EQ(PaintDelay, delay);
            EXPECT_EQ(RandomStart, randomStart);
            EXPECT_EQ(StartDigit, start);
            EXPECT_EQ(StartOffset, offset);
            EXPECT_EQ(std::pair(PixelsPerLine, LineCount), client);
            return;
        }

        // "Okay": the delay always, then the start, then the size; a refused
        // text ends the flow with the cycle halted.
        okayed_ = true;
        EXPECT_EQ(PaintDelay, Delays[dialogDelay_]);
        EXPECT_EQ(ReverseDelay, Delays[dialogDelay_]);
        modelRandom_ = dialogStart_ == 0;
        EXPECT_EQ(RandomStart, modelRandom_);
        const auto refused = [&](const std::string& message) {
            ExpectBox(message);
            EXPECT_FALSE(Form1->Timer1.Enabled());
            EXPECT_FALSE(Form1->Timer2.Enabled());
            EXPECT_EQ(std::pair(Form1->ClientWidth(), Form1->ClientHeight()), client);
            EXPECT_EQ(std::pair(PixelsPerLine, LineCount), client);
            halted_ = true;
        };
        if (dialogStart_ == 1) {
            const std::optional<std::int64_t> typed = FieldNumber(dialogStartText_);
            if (!typed || *typed > LastStart) {
                refused(typed ? PastTheEnd(dialogStartText_) : NotANumber(dialogStartText_));
                EXPECT_EQ(StartDigit, start);
                EXPECT_EQ(StartOffset, offset);
                return;
            }
            EXPECT_EQ(StartDigit, *typed);
            EXPECT_EQ(StartOffset, 0);
            modelStart_ = *typed;
            modelOffset_ = 0;
        } else {
            EXPECT_EQ(StartDigit, start);
            EXPECT_EQ(StartOffset, offset);
        }
        if (dialogMaximize_) {
            // The window fills the screen but for its frame and border, the
            // same each time, whatever size it had before.
            ++maximizes_;
            const std::pair maximized(Form1->ClientWidth(), Form1->ClientHeight());
            EXPECT_TRUE(Form1->Widget()->isMaximized())
                << "\"Maximize screen\" left the client area at " << maximized.first << " x " << maximized.second;
            EXPECT_EQ(Form1->WindowState(), TWindowState::wsMaximized);
            EXPECT_LE(maximized.first, screen_.width() - 2 * Band);
            EXPECT_GE(maximized.first, screen_.width() - 2 * Band - 16);
            EXPECT_LE(maximized.second, screen_.height() - 2 * Band);
            EXPECT_GE(maximized.second, screen_.height() - 2 * Band - 48);
            if (!maximizedClient_)
                maximizedClient_ = maximized;
            EXPECT_EQ(maximized, *maximizedClient_) << "another maximize gave a different client area";
            ExpectFitted();
            return;
        }
        const std::optional<std::int64_t> width = FieldNumber(widthText);
        if (!width) {
            refused(NotANumber(widthText));
            EXPECT_EQ(Form1->Timer1.Interval(), 10);
            return;
        }
        const std::optional<std::int64_t> height = FieldNumber(heightText);
        if (!height) {
            refused(NotANumber(heightText));
            EXPECT_EQ(Form1->Timer1.Interval(), 10);
            return;
        }
        if (std::pair<std::int64_t, std::int64_t>(*width, *height) != std::pair<std::int64_t, std::int64_t>(client)) {
            EXPECT_EQ(Form1->ClientWidth(), *width);
            EXPECT_EQ(Form1->ClientHeight(), *height);
            ExpectFitted();
            return;
        }
        // The same size: no fit, a new picture after 10 ms.
        EXPECT_EQ(std::pair(PixelsPerLine, LineCount), client);
        EXPECT_TRUE(Form1->Timer1.Enabled());
        EXPECT_EQ(Form1->Timer1.Interval(), 10);
        EXPECT_FALSE(Form1->Timer2.Enabled());
        halted_ = false;
    }

    // --- After "Exit" and the close ---

    void FinishRun()
    {
        const int passes = Passes();
        const std::string caption = Form1->Caption();
        const std::int32_t width = PixelsPerLine, height = LineCount, delay = PaintDelay;
        // Twice the longest delay, so a timer left running with any of the four delays would show
        // up as a pass.
        Advance(120000);
        EXPECT_EQ(Passes(), passes) << "a pass after \"Exit\"";
        EXPECT_EQ(Form1->Caption(), caption);

        Form1->Widget()->close();
        EXPECT_TRUE(StopFlag);
        // The window is resized to 20 x 10, 27 x 13, 34 x 16 and 41 x 19, and none of it may reach
        // the grid. PixelsPerLine and LineCount no longer follow the client area from here on, so
        // CheckStanding would not hold.
        for (int step = 0; step < 4; ++step) {
            ResizeClient(20 + 7 * step, 10 + 3 * step);
            // No answer is prepared for this key, because ESC must not open the dialog any more.
            ReleaseKey(Qt::Key_Escape);
            Advance(60000);
            EXPECT_TRUE(StopFlag) << "the stop flag was cleared";
            EXPECT_EQ(std::pair(PixelsPerLine, LineCount), std::pair(width, height)) << "a fit after the close";
            EXPECT_EQ(PaintDelay, delay);
            EXPECT_FALSE(Form2->Visible());
        }
        EXPECT_EQ(Passes(), passes) << "a pass after the close";
        EXPECT_EQ(Form1->Caption(), caption);
        CheckBoxes();

        std::int64_t outOfRange = 0, changed = 0;
        for (std::int32_t p = 1; p <= Capacity; ++p) {
            // Folded digits carry three bits, one for each pixel, so 7 is the largest value that
            // can occur.
            outOfRange += DigitStore[static_cast<std::size_t>(p)] > 7;
            changed += DigitStore[static_cast<std::size_t>(p)] != digits_.folded[static_cast<std::size_t>(p)];
        }
        EXPECT_EQ(outOfRange, 0) << "digit store values above 7";
        EXPECT_EQ(changed, 0) << "digit store positions that differ from the file";
        EXPECT_EQ(Checksum(DigitStore.data() + 1, Capacity), loadedChecksum_);
    }

    std::mt19937 random_;
    Digits digits_;
    QMetaObject::Connection captionWatch_;
    QSize screen_;
    // Empty until the first maximize, whose client area then sets the measure for all later ones.
    std::optional<std::pair<int, int>> maximizedClient_;
    std::uint64_t loadedChecksum_ = 0;
    std::deque<std::string> recent_;

    int pictures_ = 0, reversals_ = 0, largePasses_ = 0;
    int wrapped_ = 0, refusals_ = 0, resumes_ = 0, maximizes_ = 0; // what the run went through
    int paintLine_ = 0, reverseLine_ = 0;
    std::vector<ColourLetter> beforeReversal_;
    std::int32_t reversedWidth_ = -1, reversedHeight_ = -1;
    // largeLimit_ is the number of passes a large grid may have before the main loop shrinks it.
    // It is drawn anew with each large resize and before each "Okay" or "Cancel".
    int passesAtGeometry_ = 0, eventsAtGeometry_ = 0, largeLimit_ = 1;

    // The model of the run.
    bool halted_ = false; // both timers off until a fit, an accepted "Okay" or a resume
    bool okayed_ = false;
    bool modelRandom_ = true;
    // Their sum, modulo Capacity, is the next specified start. Position and start fit together
    // although one counts from one and the other from zero: the last position read is, as a start,
    // the digit right after it.
    std::int64_t modelStart_ = 1, modelOffset_ = 0;
    int dialogDelay_ = 0, dialogStart_ = 0;
    bool dialogMaximize_ = false;
    std::string dialogStartText_ = "1";
    std::vector<std::string> expectedBoxes_;
    // The number of entries in boxes_ already compared; boxes_ itself is not emptied between
    // steps.
    std::size_t boxesSeen_ = 0;
};

TEST_P(SoakTest, RandomRunKeepsEveryRule)
{
    const SoakCase& run = GetParam();
    random_.seed(run.seed);
    digits_ = MakeDigits(run.seed, run.digitCount);
    ASSERT_NO_FATAL_FAILURE(StartProgramWithDigits());
    ASSERT_TRUE(boxes_.empty());
    loadedChecksum_ = Checksum(DigitStore.data() + 1, Capacity);
    EXPECT_EQ(loadedChecksum_, digits_.checksum) << "the digit store after loading";
    ASSERT_EQ(pictures_, 1) << "the first picture";

    enum Kind { AdvanceStep, ResizeStep, OkayStep, CancelStep, DoubleClickStep, OtherKeyStep };
    const std::vector<std::pair<Kind, int>> kinds = {
        {AdvanceStep, 560}, {ResizeStep, 190},     {OkayStep, 95},
        {CancelStep, 70},   {DoubleClickStep, 70}, {OtherKeyStep, 15},
    };
    int event = 0;
    for (; Passes() < PassTarget; ++event) {
        ASSERT_LT(event, EventLimit) << "the run stalled after " << Passes() << " passes";
        // A large grid gets a pass or two, then the window shrinks again.
        ++eventsAtGeometry_;
        const bool shrink = LargeGrid() && (passesAtGeometry_ >= largeLimit_ || eventsAtGeometry_ > 8);
        const Kind kind = shrink ? ResizeStep : Pick(kinds);

        std::ostringstream step;
        step << "#" << event << " ";
        std::function<void()> act;
        switch (kind) {
        case AdvanceStep: {
            const std::int64_t ms = AdvanceAmount();
            step << "advance " << ms << " ms";
            act = [this, ms] { StepAdvance(ms); };
            break;
        }
        case ResizeStep: {
            // About one resize in fifty is large; the rest stay small so that
            // the run stays fast.
            const auto [w, h] = !shrink && Between(1, 50) == 1 ? LargeSize()
                                                               : std::pair{Between(0, 64), Between(0, 64)};
            if (static_cast<std::int64_t>(w) * h > LargeCells)
                largeLimit_ = Chance(70) ? 1 : 2;
            step << "resize client to " << w << " x " << h;
            act = [this, w, h] { StepResize(w, h); };
            break;
        }
        case OkayStep:
        case CancelStep: {
            DialogPlan plan = MakePlan(kind == OkayStep ? 1 : 2);
            largeLimit_ = Between(1, 2);
            step << Describe(plan);
            act = [this, plan] { StepDialog(plan); };
            break;
        }
        case DoubleClickStep:
            step << "double-click";
            act = [this] { StepDoubleClick(); };
            break;
        case OtherKeyStep: {
            static const int keys[] = {Qt::Key_A, Qt::Key_Space, Qt::Key_Return, Qt::Key_1};
            const int key = keys[Between(0, 3)];
            step << "release key " << key;
            act = [this, key] { StepOtherKey(key); };
            break;
        }
        }
        Remember(step.str() + " (grid " + std::to_string(PixelsPerLine) + " x " + std::to_string(LineCount) + ", pause "
                 + std::to_string(PauseState) + ", passes " + std::to_string(Passes()) + ")");
        SCOPED_TRACE("seed " + std::to_string(run.seed) + ", step " + step.str());
        act();
        CheckStanding();
        if (HasFailure()) {
            DumpRecent();
            return;
        }
    }

    {
        SCOPED_TRACE("seed " + std::to_string(run.seed) + ", Exit and close after step " + std::to_string(event));
        DialogPlan exit = MakePlan(3);
        Remember(Describe(exit));
        StepDialog(exit);
        CheckBoxes();
        FinishRun();
        if (HasFailure())
            DumpRecent();
    }

    std::cout << "[ soak     ] seed " << run.seed << ": " << event << " steps, " << pictures_ << " pictures, "
              << reversals_ << " reversals (" << largePasses_ << " passes over " << LargeCells << " cells, " << wrapped_
              << " pictures past the last digit, " << refusals_ << " refused entries, " << maximizes_ << " maximizes, "
              << resumes_ << " resumes)\n";
    RecordProperty("steps", event);
    RecordProperty("pictures", pictures_);
    RecordProperty("reversals", reversals_);
    RecordProperty("largePasses", largePasses_);
}

// The names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<SoakCase>& info) { return std::string(info.param.name); });

} // namespace
