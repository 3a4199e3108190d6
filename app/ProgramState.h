// SPDX-License-Identifier: MIT
#pragma once

// The program state: every working variable of the program, one instance for
// the run, read and written directly by the handlers of both windows. All of
// it is touched by the user-interface thread only.

#include "app/ColourMatrix.h"
#include "digits/TextFile.h"

#include <array>
#include <cstdint>
#include <string>

class TForm1;
class TForm2;

inline constexpr std::int32_t DigitCapacity = 4'000'000;
inline constexpr std::int32_t FirstMatrixSize = 2001;

// Windows
extern TForm1* Form1;
extern TForm2* Form2;

// Digit data. DigitStore is indexed by position, 1 to DigitCapacity; index 0
// is never used.
extern std::array<std::uint8_t, DigitCapacity + 1> DigitStore;
extern TextFile DigitFile;
extern std::int32_t LastEvenDigit;
extern std::int32_t LastOddDigit;

// Geometry and drawing
extern std::int32_t PixelsPerLine;
extern std::int32_t LineCount;
extern ColourMatrix CellColours;
extern std::int32_t RepaintBatch;
extern std::int32_t CellsDrawn;

// Painting cursor
extern std::int32_t CurrentLine;
extern std::int32_t CurrentPixel;
extern std::int32_t CurrentDigit;
extern ColourLetter PixelColour;
extern std::int32_t ReadPosition;

// Starting digit
extern std::int32_t StartDigit;
extern std::int32_t StartOffset;
extern std::int32_t ShownStartDigit;
extern bool RandomStart;

// Timing and cycle
extern std::int32_t PaintDelay;
extern std::int32_t ReverseDelay;
extern bool SavedTimer1Enabled;
extern bool SavedTimer2Enabled;
extern std::int32_t PauseState;

// Captions and stop
extern std::string TitleText;
extern bool StopFlag;

// Puts every variable back to its value at program start. The program never
// calls it; tests that run several lifetimes in one process do.
void RestoreStartValues();
