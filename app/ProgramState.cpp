// SPDX-License-Identifier: MIT
#include "app/ProgramState.h"

// Defines the shared state with its start values, which are not all zero: StartDigit is 1,
// RandomStart is true and CellColours allocates its cells during static initialization.
// RestoreStartValues repeats these values by hand, so a changed initializer has to be changed
// there too.
TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

std::array<std::uint8_t, DigitCapacity + 1> DigitStore{};
TextFile DigitFile;
std::int32_t LastEvenDigit = 0;
std::int32_t LastOddDigit = 0;

std::int32_t PixelsPerLine = 0;
std::int32_t LineCount = 0;
ColourMatrix CellColours(FirstMatrixSize, FirstMatrixSize);
std::int32_t RepaintBatch = 0;
std::int32_t CellsDrawn = 0;

std::int32_t CurrentLine = 0;
std::int32_t CurrentPixel = 0;
std::int32_t CurrentDigit = 0;
ColourLetter PixelColour = ColourLetter{};
std::int32_t ReadPosition = 0;

std::int32_t StartDigit = 1;
std::int32_t StartOffset = 0;
std::int32_t ShownStartDigit = 0;
bool RandomStart = true;

std::int32_t PaintDelay = 0;
std::int32_t ReverseDelay = 0;
bool SavedTimer1Enabled = false;
bool SavedTimer2Enabled = false;
std::int32_t PauseState = 0;

std::string TitleText;
bool StopFlag = false;

void RestoreStartValues()
{
    // Only the pointers are cleared; nothing here destroys the windows.
    Form1 = nullptr;
    Form2 = nullptr;
    DigitStore.fill(0);
    LastEvenDigit = LastOddDigit = 0;
    PixelsPerLine = LineCount = RepaintBatch = CellsDrawn = 0;
    // Unlike Reserve, this gives up any growth: a matrix that had reached 2560 columns is back at
    // 2001.
    CellColours.Reset(FirstMatrixSize, FirstMatrixSize);
    CurrentLine = CurrentPixel = CurrentDigit = ReadPosition = 0;
    PixelColour = ColourLetter{};
    StartDigit = 1;
    StartOffset = ShownStartDigit = 0;
    RandomStart = true;
    PaintDelay = ReverseDelay = 0;
    SavedTimer1Enabled = SavedTimer2Enabled = false;
    PauseState = 0;
    TitleText.clear();
    StopFlag = false;
}
