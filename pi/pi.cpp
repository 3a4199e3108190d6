// SPDX-License-Identifier: MIT
#include "pi/pi.h"

#include "Unit2/Unit2.h"
#include "app/Icon.h"
#include "app/ProgramState.h"
#include "digits/DigitLoader.h"
#include "toolkit/Application.h"
#include "toolkit/base/SysUtils.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <random>

namespace {

constexpr std::int32_t LastStartingDigit = DigitCapacity - 1;

// A start past the end of the digits wraps round to the first ones: start S
// reads from position S + 1.
std::int32_t WrapStart(std::int64_t start) { return static_cast<std::int32_t>(start % DigitCapacity); }

// A uniform integer in [0, span), drawn after re-seeding from the time of day.
std::int32_t RandomBelow(std::int32_t span)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::mt19937 generator(
        static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    return std::uniform_int_distribution<std::int32_t>(0, span - 1)(generator);
}

// The digits one picture reads: every line takes (P + 1) / 3 digits rounded
// up, and one more digit fills the partial line after the last.
std::int64_t DigitsPerPicture()
{
    return (static_cast<std::int64_t>(LineCount) + 1) * ((static_cast<std::int64_t>(PixelsPerLine) + 3) / 3) + 1;
}

// The position read after `position`: past the last digit, reading goes on at
// the first.
std::int32_t NextPosition(std::int32_t position) { return position < DigitCapacity ? position + 1 : 1; }

// The letters of a digit's three pixels, its 4-bit, 2-bit and 1-bit, in the
// low three bytes of a word: 'B' for a set bit, 'W' for a clear one.
constexpr std::array<std::uint32_t, 8> DigitLetters = [] {
    std::array<std::uint32_t, 8> letters{};
    for (std::uint32_t digit = 0; digit < 8; ++digit)
        for (std::uint32_t bit = 0; bit < 3; ++bit)
            letters[digit] |= ((digit >> (2 - bit)) & 1 ? std::uint32_t{u8'B'} : std::uint32_t{u8'W'}) << (8 * bit);
    return letters;
}();

// The painter's hot loop: `pixels` letters from consecutive digits, three per
// digit. A digit's letters come from the table as one word; the pixels of the
// last digit that fall past `pixels` are not written.
void LettersOfDigits(ColourLetter* letters, const std::uint8_t* digit, std::int32_t pixels)
{
    std::int32_t x = 0;
    for (; x + 4 <= pixels; x += 3, ++digit) {
        // Four bytes a digit: the fourth is the next digit's first.
        const std::uint32_t word = DigitLetters[*digit & 7];
        std::memcpy(letters + x, &word, 4);
    }
    if (x < pixels) {
        const std::uint32_t word = DigitLetters[*digit & 7];
        std::memcpy(letters + x, &word, static_cast<std::size_t>(pixels - x));
    }
}

// One line of `pixels` letters from the digits at `first` and after; returns
// the position of the last digit read.
std::int32_t PaintLine(ColourLetter* letters, std::int32_t first, std::int32_t pixels)
{
    const std::int32_t digits = (pixels + 2) / 3;
    // A line's digits run over the end of the store at most once: up to it,
    // then from the first digit on.
    const std::int32_t beforeEnd = std::min(digits, DigitCapacity - first + 1);
    LettersOfDigits(letters, &DigitStore[static_cast<std::size_t>(first)], std::min(pixels, 3 * beforeEnd));
    if (beforeEnd < digits)
        LettersOfDigits(letters + 3 * beforeEnd, &DigitStore[1], pixels - 3 * beforeEnd);
    return (first - 1 + digits - 1) % DigitCapacity + 1;
}

// The reversal's hot loop: 'B' becomes 'W', anything else 'B'. In blocks of a
// fixed size, which the compiler turns into vector instructions.
void FlipLine(ColourLetter* letters, std::int32_t count)
{
    constexpr std::int32_t Block = 64;
    std::int32_t x = 0;
    for (; x + Block <= count; x += Block)
        for (std::int32_t i = 0; i < Block; ++i)
            letters[x + i] = letters[x + i] == u8'B' ? u8'W' : u8'B';
    for (; x < count; ++x)
        letters[x] = letters[x] == u8'B' ? u8'W' : u8'B';
}

} // namespace

TForm1::TForm1() : Timer1(false, 10000), StringGrid1(*this, 1025, 606, 500, 500), Timer2(false, 10000)
{
    SetBounds(106, 25, 922, 644);
    SetBorderWidth(3);
    SetColor(clBlack); // the window-frame colour, seen only in the 3-pixel band
    SetCaption("Form1");
    SetIcon(QuenbarrowIcon());
    SetActiveControl(&StringGrid1);
    SetDesignVisible(true);
    StringGrid1.SetAccessibleName("Picture");

    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.OnTimer = [this] { Timer2Timer(); };
    StringGrid1.OnDrawCell = TDrawCellEvent::Runs<&TForm1::StringGrid1DrawCells>(this);
    StringGrid1.OnKeyUp = [this](std::uint16_t& key) { FormKeyUp(key); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this] { FormClose(); };
    OnResize = [this] { FormResize(); };
    OnKeyUp = [this](std::uint16_t& key) { FormKeyUp(key); };
    OnDblClick = [this] { StringGrid1DblClick(); };
}

void TForm1::FormActivate()
{
    TitleText = "A Quenbarrow.   ";
    SetCaption(TitleText + " Loading the first 4 million digits of pi ...");
    PaintDelay = Timer1.Interval();
    ReverseDelay = Timer2.Interval();
    if (OpenDigitFile() != 0) {
        Application->MessageBox("Required file QUENBARROW.DIG not found", "File error", MB_OK);
        Application->Terminate();
        Application->ProcessMessages();
        return;
    }
    ReadDigitFile();
    ResizeForm();
}

void TForm1::increment()
{
    CurrentPixel = CurrentPixel + 1;
    if (CurrentPixel <= PixelsPerLine)
        return;
    CurrentPixel = 0;
    CurrentLine = CurrentLine + 1;
    SetCaption(Concat(TitleText, " Starting digit # ", IntToStr(ShownStartDigit), "  (setting pixels on line ",
                      IntToStr(CurrentLine), " of ", IntToStr(LineCount), ")"));
}

void TForm1::LoadGrid1()
{
    if (StopFlag)
        return;
    if (RandomStart) {
        std::int64_t span = DigitCapacity - static_cast<std::int64_t>(StringGrid1.RowCount()) * StringGrid1.ColCount();
        // A grid of 4,000,000 cells or more leaves no room for a random start
        // by its cells; fall back on the digits a picture reads.
        if (span < 1)
            span = std::max<std::int64_t>(1, DigitCapacity - DigitsPerPicture());
        StartDigit = RandomBelow(static_cast<std::int32_t>(span)) + 1;
        StartOffset = 0;
    }
    Timer1.SetEnabled(false);
    Timer1.SetInterval(PaintDelay);
    Timer2.SetEnabled(false);
    CurrentPixel = -1;
    CurrentLine = 0;
    StartDigit = WrapStart(static_cast<std::int64_t>(StartDigit) + StartOffset);
    StartOffset = LineCount * PixelsPerLine;
    ShownStartDigit = StartDigit;
    ReadPosition = StartDigit;
    CellsDrawn = 0;

    // Three pixels per digit: its 4-bit, 2-bit and 1-bit, black when set, a
    // line at a time. Lines 0 to LineCount take PixelsPerLine + 1 pixels each,
    // each line from a fresh digit, dropping the rest of its last digit; the
    // partial line after them takes one digit. The program state is what the
    // pixel-by-pixel steps leave at every caption and at the end.
    const std::int32_t partialLine = LineCount + 1;
    for (std::int32_t line = 0; line <= partialLine; ++line) {
        const std::int32_t pixels = line < partialLine ? PixelsPerLine + 1 : std::min(PixelsPerLine + 1, 3);
        // The line's first digit is read, and the cursor moves onto its
        // first pixel: from line 1 on, that sets the line's caption.
        ReadPosition = NextPosition(ReadPosition);
        CurrentDigit = DigitStore[ReadPosition];
        increment();
        ReadPosition = PaintLine(CellColours.Line(line), ReadPosition, pixels);
        StringGrid1.TouchCells(line, 0, pixels - 1);
        // The cursor on the line's last pixel, and what is left of its digit.
        CurrentPixel = pixels - 1;
        PixelColour = CellColours(CurrentPixel, line);
        CurrentDigit = DigitStore[ReadPosition] & (pixels % 3 == 1 ? 3 : 1);
    }

    StartDigit = ReadPosition;
    SetCaption(TitleText + " Starting digit # " + IntToStr(ShownStartDigit) + "     Press ESC to configure");
    Timer2.SetEnabled(true);
    Application->ProcessMessages();
}

void TForm1::ResizeForm()
{
    if (StopFlag)
        return;
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    // The passes write one column and two lines past the grid: the table
    // makes room for them before the grid takes its size, which keeps within
    // the table. Where memory runs short, the grid keeps a size there is
    // memory for, and the user is told.
    CellColours.Reserve(ClientWidth() + 1, ClientHeight() + 2);
    StringGrid1.SetMaxSize(CellColours.Columns() - 1, CellColours.Lines() - 2);
    StringGrid1.SetHeight(ClientHeight());
    StringGrid1.SetWidth(ClientWidth());
    LineCount = StringGrid1.Height();
    PixelsPerLine = StringGrid1.Width();
    StringGrid1.SetColCount(PixelsPerLine);
    StringGrid1.SetRowCount(LineCount);
    RepaintBatch = (PixelsPerLine - 1) * (LineCount - 1);
    StringGrid1.SetVisible(false);
    StringGrid1.SetVisible(true);
    Timer1.SetInterval(100);
    Timer1.SetEnabled(true);
}

void TForm1::StringGrid1DblClick()
{
    if (PauseState == 0) {
        if (Timer1.Enabled())
            PauseState = 1;
        if (Timer2.Enabled())
            PauseState = 2;
        Timer1.SetEnabled(false);
        Timer2.SetEnabled(false);
        SetCaption(TitleText + " Paused. Click to continue");
        return;
    }
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    if (PauseState == 1) {
        Timer1.SetInterval(100);
        Timer1.SetEnabled(true);
    }
    if (PauseState == 2) {
        Timer2.SetInterval(100);
        Timer2.SetEnabled(true);
    }
    PauseState = 0;
}

void TForm1::Timer1Timer() { LoadGrid1(); }

void TForm1::StringGrid1DrawCell(std::int32_t ACol, std::int32_t ARow, const TRect& Rect)
{
    if (StopFlag)
        return;
    TCanvas& canvas = StringGrid1.Canvas();
    canvas.SetBrushColor(CellColours(ACol, ARow) == u8'W' ? clWhite : clBlack);
    canvas.FillRect(Rect);
    CellsDrawn = CellsDrawn + 1;
    if (CellsDrawn >= RepaintBatch) {
        CellsDrawn = 0;
        Application->ProcessMessages();
    }
}

// StringGrid1DrawCell's steps over cells AFirst to ALast of row ARow, as the
// repaint runs them: up to and including the cell after which the handler
// pumps, at the latest. Nothing else runs between two pumps, so StopFlag is
// read and CellsDrawn counted once for the run, and the cells are filled in
// one pass. Returns the cells taken.
std::int32_t TForm1::StringGrid1DrawCells(std::int32_t ARow, std::int32_t AFirst, std::int32_t ALast)
{
    const std::int32_t cells = ALast - AFirst + 1;
    if (StopFlag)
        return cells;
    const std::int32_t run = std::min(cells, std::max(1, RepaintBatch - CellsDrawn));
    const ColourLetter* const colours = CellColours.Line(ARow) + AFirst;
    StringGrid1.Canvas().FillRow(AFirst, ARow, run, clWhite, clBlack,
                                 [colours](std::size_t i) { return colours[i] == u8'W'; });
    CellsDrawn = CellsDrawn + run;
    if (CellsDrawn >= RepaintBatch) {
        CellsDrawn = 0;
        Application->ProcessMessages();
    }
    return run;
}

void TForm1::Timer2Timer()
{
    Timer2.SetEnabled(false);
    Timer1.SetEnabled(false);
    if (StopFlag)
        return;
    Timer2.SetInterval(ReverseDelay);
    CellsDrawn = 0;
    Application->ProcessMessages();

    // P + 1 positions on each of L + 1 lines: one column and one line more
    // than the grid shows. CurrentPixel is handed the position after each
    // line; nothing runs in between to look at it.
    for (CurrentLine = 0; CurrentLine <= LineCount; CurrentLine = CurrentLine + 1) {
        SetCaption(Concat(TitleText, " Starting digit #", IntToStr(ShownStartDigit), "  (reversing pixels on line ",
                          IntToStr(CurrentLine), " of ", IntToStr(LineCount), ")"));
        FlipLine(CellColours.Line(CurrentLine), PixelsPerLine + 1);
        StringGrid1.TouchCells(CurrentLine, 0, PixelsPerLine);
        CurrentPixel = PixelsPerLine + 1;
    }

    SetCaption(TitleText + " Starting digit #" + IntToStr(ShownStartDigit)
               + " (pixels reversed)     Press ESC to configure.");
    Timer1.SetEnabled(true);
    Application->ProcessMessages();
}

void TForm1::FormResize() { ResizeForm(); }

// Wired to no event: the main window would be deactivated only by another
// non-modal window of the program, and there is none. Losing the focus to
// another program, a message box or the dialog must not stop the display.
void TForm1::FormDeactivate() { StopFlag = true; }

void TForm1::FormClose() { StopFlag = true; }

void TForm1::FormKeyUp(std::uint16_t& Key)
{
    if (Key != VK_ESCAPE)
        return;
    if (StopFlag)
        return;
    // Released while a start-up message box is up: there is no dialog yet.
    if (!Form2)
        return;
    SavedTimer1Enabled = Timer1.Enabled();
    SavedTimer2Enabled = Timer2.Enabled();
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    Form2->SetVisible(false);
    Form2->MaskEdit2.SetText(IntToStr(ClientWidth()));
    Form2->MaskEdit3.SetText(IntToStr(ClientHeight()));
    const int result = Form2->ShowModal();

    if (result == 3) {
        Application->Terminate();
        Application->ProcessMessages();
        return;
    }
    if (result == 1) {
        switch (Form2->RadioGroup1.ItemIndex()) {
        case 0: PaintDelay = 10000; break;
        case 1: PaintDelay = 20000; break;
        case 2: PaintDelay = 30000; break;
        case 3: PaintDelay = 60000; break;
        default: break;
        }
        ReverseDelay = PaintDelay;
        if (Form2->RadioGroup2.ItemIndex() == 0) {
            RandomStart = true;
            Timer1.SetInterval(10);
            SavedTimer1Enabled = true;
            SavedTimer2Enabled = false;
        }
        if (Form2->RadioGroup2.ItemIndex() == 1) {
            RandomStart = false;
            const std::string text = Form2->MaskEdit1.Text();
            const std::int32_t start = StrToInt(text);
            if (start > LastStartingDigit)
                throw EConvertError("'" + text + "' is past the last starting digit, " + IntToStr(LastStartingDigit));
            StartDigit = start;
            StartOffset = 0;
            Timer1.SetInterval(10);
            SavedTimer1Enabled = true;
            SavedTimer2Enabled = false;
        }
        if (Form2->CheckBox1.Checked()) {
            SetWindowState(TWindowState::wsMaximized);
            Application->ProcessMessages();
            ResizeForm();
        } else {
            const std::int32_t width = StrToInt(Form2->MaskEdit2.Text());
            const std::int32_t height = StrToInt(Form2->MaskEdit3.Text());
            if (width != ClientWidth() || height != ClientHeight()) {
                // A maximized window takes a typed size only once it is back
                // to normal.
                SetWindowState(TWindowState::wsNormal);
                SetClientWidth(width);
                SetClientHeight(height);
                ResizeForm();
                SavedTimer1Enabled = true;
            }
        }
    }
    Timer1.SetEnabled(SavedTimer1Enabled);
    Timer2.SetEnabled(SavedTimer2Enabled);
}
