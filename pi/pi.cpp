#include "pi/pi.h"

#include "Unit2/Unit2.h"
#include "app/Icon.h"
#include "app/ProgramState.h"
#include "digits/DigitLoader.h"
#include "toolkit/Application.h"
#include "toolkit/SysUtils.h"

#include <chrono>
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
    std::mt19937 generator(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    return std::uniform_int_distribution<std::int32_t>(0, span - 1)(generator);
}

// The digits one picture reads: every line takes (P + 1) / 3 digits rounded
// up, and one more digit fills the partial line after the last.
std::int64_t DigitsPerPicture()
{
    return (static_cast<std::int64_t>(LineCount) + 1) * ((static_cast<std::int64_t>(PixelsPerLine) + 3) / 3) + 1;
}

} // namespace

TForm1::TForm1()
    : Timer1(false, 10000), StringGrid1(*this, 1025, 606, 500, 500), Timer2(false, 10000)
{
    SetBounds(106, 25, 922, 644);
    SetBorderWidth(3);
    SetColor(Qt::black); // the window-frame colour, seen only in the 3-pixel band
    SetCaption("Form1");
    SetIcon(QuenbarrowIcon());
    SetActiveControl(StringGrid1.Widget());
    SetDesignVisible(true);

    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.OnTimer = [this] { Timer2Timer(); };
    StringGrid1.OnDrawCell = [this](std::int32_t col, std::int32_t row, const TRect& rect) {
        StringGrid1DrawCell(col, row, rect);
    };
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
    SetCaption(TitleText + " Starting digit # " + IntToStr(ShownStartDigit) + "  (setting pixels on line "
               + IntToStr(CurrentLine) + " of " + IntToStr(LineCount) + ")");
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

    // Three pixels per digit: its 4-bit, 2-bit and 1-bit, black when set.
    // A line that is full drops the rest of its last digit.
    while (CurrentLine <= LineCount) {
        ReadPosition = ReadPosition < DigitCapacity ? ReadPosition + 1 : 1;
        CurrentDigit = DigitStore[ReadPosition];

        increment();
        PixelColour = u8'W';
        if (CurrentDigit > 3) {
            PixelColour = u8'B';
            CurrentDigit = CurrentDigit - 4;
        }
        CellColours(CurrentPixel, CurrentLine) = PixelColour;
        StringGrid1.TouchCell(CurrentPixel, CurrentLine);
        if (CurrentPixel == PixelsPerLine)
            continue;

        increment();
        PixelColour = u8'W';
        if (CurrentDigit > 1) {
            PixelColour = u8'B';
            CurrentDigit = CurrentDigit - 2;
        }
        CellColours(CurrentPixel, CurrentLine) = PixelColour;
        StringGrid1.TouchCell(CurrentPixel, CurrentLine);
        if (CurrentPixel == PixelsPerLine)
            continue;

        increment();
        PixelColour = u8'W';
        if (CurrentDigit > 0)
            PixelColour = u8'B';
        CellColours(CurrentPixel, CurrentLine) = PixelColour;
        StringGrid1.TouchCell(CurrentPixel, CurrentLine);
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
    StringGrid1.SetHeight(ClientHeight());
    StringGrid1.SetWidth(ClientWidth());
    LineCount = StringGrid1.Height();
    PixelsPerLine = StringGrid1.Width();
    // The passes write one column and two lines past the grid.
    CellColours.Reserve(PixelsPerLine + 1, LineCount + 2);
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
    // than the grid shows. The position runs in a local and is handed to
    // CurrentPixel after each line; nothing runs in between to look at it.
    for (CurrentLine = 0; CurrentLine <= LineCount; CurrentLine = CurrentLine + 1) {
        SetCaption(TitleText + " Starting digit #" + IntToStr(ShownStartDigit) + "  (reversing pixels on line "
                   + IntToStr(CurrentLine) + " of " + IntToStr(LineCount) + ")");
        const std::int32_t line = CurrentLine;
        const std::int32_t lastPixel = PixelsPerLine;
        for (std::int32_t pixel = 0; pixel <= lastPixel; ++pixel) {
            ColourLetter& colour = CellColours(pixel, line);
            colour = colour == u8'B' ? u8'W' : u8'B';
            StringGrid1.TouchCell(pixel, line);
        }
        CurrentPixel = lastPixel + 1;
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
                throw EConvertError("'" + text + "' is past the last starting digit, "
                                    + IntToStr(LastStartingDigit));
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
