// SPDX-License-Identifier: MIT
#pragma once

// The picture the painter leaves, worked out plainly from its layout rule for
// the tests and the benchmarks, which check the program against it without
// calling its code. With P pixels per line and L lines:
// - lines 0 to L hold P + 1 positions each, 0 to P; then a partial line
//   L + 1 holds the pixels of one more digit at positions 0 to 2 (0 to P
//   when P is below 2). Position P and lines L and L + 1 lie outside the grid;
// - every line starts with the first pixel of a fresh digit; a digit gives
//   three pixels, its 4-bit, 2-bit and 1-bit, 'B' for a set bit and 'W' for
//   a clear one; the pixels of a line's last digit past position P are
//   dropped;
// - the first digit read is the one after the shown starting digit, and a
//   read past the last digit of the store goes on at digit 1.

#include <algorithm>
#include <cstdint>

// On screen the main window shows the picture inside a band of the window
// colour, black, this many pixels wide between the window's edge and its
// client area.
inline constexpr int Band = 3;

class ExpectedPicture {
public:
    static constexpr std::int64_t StoreDigits = 4'000'000;

    constexpr ExpectedPicture(std::int64_t pixelsPerLine, std::int64_t lineCount)
        : pixelsPerLine_(pixelsPerLine), lineCount_(lineCount)
    {
    }

    // Digits a line takes: (P + 1) / 3, rounded up.
    constexpr std::int64_t DigitsPerLine() const { return (pixelsPerLine_ + 3) / 3; }
    // Digits a picture reads: L + 1 whole lines and the partial line's digit.
    constexpr std::int64_t DigitsRead() const { return (lineCount_ + 1) * DigitsPerLine() + 1; }

    // How many positions, from 0, the picture writes on `line`.
    constexpr std::int64_t PositionsOn(std::int64_t line) const
    {
        if (line <= lineCount_)
            return pixelsPerLine_ + 1;
        return line == lineCount_ + 1 ? std::min<std::int64_t>(3, pixelsPerLine_ + 1) : 0;
    }

    // Which digit of the picture's run, 0 for the first one read, gives the
    // pixel at `position` of `line`.
    constexpr std::int64_t DigitOf(std::int64_t position, std::int64_t line) const
    {
        return line * DigitsPerLine() + position / 3;
    }
    // The letter a digit of value `value` gives at `position` of a line.
    static constexpr char Letter(int value, std::int64_t position)
    {
        return ((value >> (2 - position % 3)) & 1) ? 'B' : 'W';
    }
    // The letter at `position` of `line`, where `digit(k)` is the value of
    // digit k of the run.
    template <class Digit> constexpr char LetterAt(std::int64_t position, std::int64_t line, const Digit& digit) const
    {
        return Letter(digit(DigitOf(position, line)), position);
    }

    // The store position (1 to StoreDigits) that digit k of the run of a
    // picture showing starting digit `shown` comes from.
    static constexpr std::int64_t StorePosition(std::int64_t shown, std::int64_t k)
    {
        return (shown + k) % StoreDigits + 1;
    }

private:
    std::int64_t pixelsPerLine_;
    std::int64_t lineCount_;
};
