#pragma once

// A string grid used as a pixel surface: cells of 1 x 1 device pixel, no
// lines, no scrolling, no cell decoration, no cell texts.
//
// Touching a cell marks it for repainting. The marked cells gather into one
// rectangle; once the queue has been emptied (by a pump, or before the loop
// waits) a repaint is posted behind everything else. Touching posts nothing
// itself, so a pass over every pixel stays a tight loop.
// The repaint runs OnDrawCell for each marked cell, row by row, outside Qt's
// paintEvent, so that a draw handler may pump messages; the handler draws
// into the grid's canvas, an off-screen image, and paintEvent only copies that
// image to the screen.

#include "toolkit/Form.h"

#include <QObject>
#include <QWidget>

#include <cstdint>
#include <functional>

class TStringGrid;

using TColor = std::uint32_t; // 0xAARRGGBB
inline constexpr TColor clBlack = 0xff000000u;
inline constexpr TColor clWhite = 0xffffffffu;

struct TRect {
    std::int32_t Left, Top, Right, Bottom;
};

// The grid's drawing surface.
class TCanvas {
public:
    void SetBrushColor(TColor color) { brush_ = color; }

    // Fills the rectangle with the brush colour, clipped to the canvas.
    void FillRect(const TRect& rect)
    {
        const auto x = static_cast<std::uint32_t>(rect.Left);
        const auto y = static_cast<std::uint32_t>(rect.Top);
        if (rect.Right - rect.Left == 1 && rect.Bottom - rect.Top == 1 && x < width_ && y < height_) {
            bits_[y * stride_ + x] = brush_;
            return;
        }
        FillArea(rect);
    }

    const QImage& Image() const { return image_; }

private:
    friend class TStringGrid;
    void Resize(int width, int height, double pixelRatio);
    void FillArea(const TRect& rect);

    QImage image_;
    std::uint32_t* bits_ = nullptr;
    std::uint32_t width_ = 0, height_ = 0, stride_ = 0;
    TColor brush_ = clWhite;
};

class GridWidget final : public QWidget {
public:
    GridWidget(TStringGrid& grid, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    TStringGrid& grid_;
};

class TStringGrid final : public TLeftAligned {
public:
    // A grid of `cols` x `rows` cells, `width` x `height` device pixels,
    // aligned to the left edge of the owner's client area.
    TStringGrid(TForm& owner, int width, int height, std::int32_t cols, std::int32_t rows);
    ~TStringGrid() override;

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    void SetWidth(std::int32_t width);
    void SetHeight(std::int32_t height);

    std::int32_t ColCount() const { return colCount_; }
    std::int32_t RowCount() const { return rowCount_; }
    void SetColCount(std::int32_t count); // a count below 1 is stored as 1
    void SetRowCount(std::int32_t count);

    bool Visible() const;
    // Hiding takes the focus to the owner; showing marks every cell.
    void SetVisible(bool visible);
    void SetFocus();

    // Marks one cell for repainting, as setting its text does. A cell outside
    // the grid is accepted and changes nothing on screen.
    void TouchCell(std::int32_t col, std::int32_t row)
    {
        if (static_cast<std::uint32_t>(col) >= static_cast<std::uint32_t>(colCount_)
            || static_cast<std::uint32_t>(row) >= static_cast<std::uint32_t>(rowCount_))
            return;
        if (dirtyLeft_ > dirtyRight_) {
            dirtyLeft_ = dirtyRight_ = col;
            dirtyTop_ = dirtyBottom_ = row;
        } else {
            dirtyLeft_ = std::min<std::int64_t>(dirtyLeft_, col);
            dirtyRight_ = std::max<std::int64_t>(dirtyRight_, col);
            dirtyTop_ = std::min<std::int64_t>(dirtyTop_, row);
            dirtyBottom_ = std::max<std::int64_t>(dirtyBottom_, row);
        }
    }

    TCanvas& Canvas() { return canvas_; }

    std::function<void(std::int32_t col, std::int32_t row, const TRect& rect)> OnDrawCell;
    std::function<void(std::uint16_t& key)> OnKeyUp;

    // Runs the draw handler for every marked cell; the posted repaint calls it.
    void Repaint();

    // Posts the repaint of every grid that has marked cells. The message
    // pump calls it, and so does the event loop before it waits.
    static void PostPendingRepaints();

    QWidget* Widget() const { return widget_; }
    void AlignToClient(int left, int top, int clientHeight) override;

private:
    friend class GridWidget;
    void PostRepaint();
    void MarkAll();
    void ResizeCanvas();
    void KeyUp(std::uint16_t key);

    TForm& owner_;
    GridWidget* widget_;
    TCanvas canvas_;
    std::int32_t width_, height_;
    std::int32_t colCount_, rowCount_;
    // The marked cells, inclusive; empty while left > right. 64-bit, so that
    // the passes' stores to them cannot alias their own 32-bit variables.
    std::int64_t dirtyLeft_ = 1, dirtyTop_ = 1, dirtyRight_ = 0, dirtyBottom_ = 0;
    bool repaintPosted_ = false;
};
