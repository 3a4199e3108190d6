// SPDX-License-Identifier: MIT
// The program state before any window exists.

#include "app/ProgramState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ProgramStateTest, EverythingIsZeroAtStartButTheStartDigitAndRandomStart)
{
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form2, nullptr);
    EXPECT_EQ(StartDigit, 1);
    EXPECT_TRUE(RandomStart);
    EXPECT_FALSE(StopFlag);

    const std::int32_t zeros[] = {LastEvenDigit, LastOddDigit,    PixelsPerLine, LineCount,    RepaintBatch,
                                  CellsDrawn,    CurrentLine,     CurrentPixel,  CurrentDigit, ReadPosition,
                                  StartOffset,   ShownStartDigit, PaintDelay,    ReverseDelay, PauseState};
    for (std::int32_t value : zeros)
        EXPECT_EQ(value, 0);
    EXPECT_EQ(PixelColour, ColourLetter{});
    EXPECT_FALSE(SavedTimer1Enabled);
    EXPECT_FALSE(SavedTimer2Enabled);
    EXPECT_TRUE(TitleText.empty());
    EXPECT_FALSE(DigitFile.IsOpen());

    EXPECT_TRUE(std::all_of(DigitStore.begin(), DigitStore.end(), [](std::uint8_t v) { return v == 0; }));
    ASSERT_EQ(CellColours.Columns(), 2001);
    ASSERT_EQ(CellColours.Lines(), 2001);
    for (std::int32_t column = 0; column < 2001; ++column)
        for (std::int32_t line = 0; line < 2001; ++line)
            ASSERT_EQ(CellColours(column, line), ColourLetter{}) << column << ", " << line;
}

TEST(ProgramStateTest, AGrownMatrixKeepsEveryLetterAtItsPlace)
{
    // Growing has to move the letters: (2, 1) is cell 5 of a 3 x 2 block, but cell 5 of a 5 x 4
    // block stored column by column is (1, 1), which is checked to be empty.
    ColourMatrix matrix(3, 2);
    matrix(0, 0) = u8'B';
    matrix(2, 1) = u8'W';
    matrix(1, 0) = u8'W';
    matrix.Reserve(5, 4);
    EXPECT_EQ(matrix.Columns(), 5);
    EXPECT_EQ(matrix.Lines(), 4);
    EXPECT_EQ(matrix(0, 0), u8'B');
    EXPECT_EQ(matrix(2, 1), u8'W');
    EXPECT_EQ(matrix(1, 0), u8'W');
    EXPECT_EQ(matrix(1, 1), ColourLetter{});
    EXPECT_EQ(matrix(4, 3), ColourLetter{});
    // It never shrinks.
    matrix.Reserve(2, 2);
    EXPECT_EQ(matrix.Columns(), 5);
    EXPECT_EQ(matrix.Lines(), 4);
    EXPECT_EQ(matrix(2, 1), u8'W');
}

} // namespace
