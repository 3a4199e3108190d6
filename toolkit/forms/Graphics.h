// SPDX-License-Identifier: MIT
#pragma once

// Colours, rectangles and the canvas a grid draws on.

#include <QImage>
#include <QRect>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

using TColor = std::uint32_t; // 0xAARRGGBB
inline constexpr TColor clBlack = 0xff000000u;
inline constexpr TColor clWhite = 0xffffffffu;
// The desktop's colour for a window's background, a system colour in the old
// library's terms: no colour of its own, for a form only (TForm::SetColor).
inline constexpr TColor clWindow = 0x80000005u;

struct TRect {
    std::int32_t Left, Top, Right, Bottom;
};

// A drawing surface of device pixels, drawn one to one: one image of a byte
// a pixel, each an index into the canvas's colours (black and white first;
// up to 256). A screen-sized canvas is a quarter of a 32-bit one, and the
// widget turns the rows it shows into 32-bit pixels a band at a time.
class TCanvas {
public:
    void SetBrushColor(TColor color) { brush_ = IndexOf(color); }

    // Fills the rectangle with the brush colour, clipped to the canvas. A
    // 1 x 1 cell, the repaint's case, is one store.
    void FillRect(const TRect& rect)
    {
        const auto x = static_cast<std::size_t>(static_cast<std::uint32_t>(rect.Left));
        const auto y = static_cast<std::size_t>(static_cast<std::uint32_t>(rect.Top));
        if (rect.Right - rect.Left == 1 && rect.Bottom - rect.Top == 1 && x < width_ && y < height_) {
            bits_[y * stride_ + x] = brush_;
            fillEnd_ = y * stride_ + x + 1;
            return;
        }
        FillArea(rect);
    }

    // Fills `count` pixels of row `y` from `x` on, clipped to the canvas:
    // pixel i in `chosen` where `choose(i)` holds, else in `otherwise`. A draw
    // handler's run of cells in one pass; the repaint's hot loop. In blocks of
    // a fixed size, each chosen into a buffer of its own and then written:
    // the compiler turns such loops into vector instructions at -O2, where it
    // will not for a loop of unknown length whose pixels may alias what
    // `choose` reads.
    template <class Choose>
    void FillRow(std::int32_t x, std::int32_t y, std::int32_t count, TColor chosen, TColor otherwise, Choose choose)
    {
        const auto first = static_cast<std::size_t>(static_cast<std::uint32_t>(x));
        const auto row = static_cast<std::size_t>(static_cast<std::uint32_t>(y));
        if (row >= height_ || first >= width_ || count <= 0)
            return;
        const Pixel yes = IndexOf(chosen), no = IndexOf(otherwise);
        const std::size_t pixels = std::min(static_cast<std::size_t>(count), width_ - first);
        Pixel* const line = bits_ + row * stride_ + first;
        constexpr std::size_t Block = 64;
        std::size_t i = 0;
        for (; i + Block <= pixels; i += Block) {
            Pixel block[Block];
            for (std::size_t j = 0; j < Block; ++j)
                block[j] = choose(i + j) ? yes : no;
            std::memcpy(line + i, block, Block);
        }
        for (; i < pixels; ++i)
            line[i] = choose(i) ? yes : no;
        fillEnd_ = row * stride_ + first + pixels;
    }

    const QImage& Image() const { return image_; }

    // `rows` rows from `top` on, `width` pixels from `left` on, as 32-bit
    // pixels 0xffRRGGBB from `out` on, `outStride` bytes a row.
    void ToRgb32(QRect area, uchar* out, qsizetype outStride) const;

private:
    // The grid sizes its canvas and fills what lies outside its cells.
    friend class TStringGrid;
    // Any size; the old content is kept where the two overlap, the rest is
    // black. Throws std::bad_alloc, the canvas as it was, when the memory is
    // not there.
    void Resize(int width, int height);
    // By value: a 1 x 1 cell's rectangle stays in registers.
    void FillArea(TRect rect);

    // A pixel: an index into the colours, written as a character type of its
    // own so that its stores cannot alias the program's variables
    // (toolkit/README.md, "Types chosen for the optimizer").
    using Pixel = char8_t;
    // The index of `color`, added to the colours the first time it is used;
    // past 256 colours, the nearest one.
    Pixel IndexOf(TColor color)
    {
        for (qsizetype i = 0; i < colours_.size(); ++i)
            if (colours_[i] == color)
                return static_cast<Pixel>(i);
        return AddColour(color);
    }
    Pixel AddColour(TColor color);

    QImage image_;
    Pixel* bits_ = nullptr;
    // Where the last fill of cells ended, as the index past its last pixel
    // (0: no fill since the grid last looked). A draw handler pumps right
    // after a fill, so at a pump the grid reads how far its repaint has got.
    std::size_t fillEnd_ = 0;
    // Wider than the pixels, for the same reason: the compiler keeps them in
    // registers across a row of cells.
    std::size_t width_ = 0, height_ = 0, stride_ = 0;
    Pixel brush_ = 1;
    QVector<QRgb> colours_{clBlack, clWhite};
};
