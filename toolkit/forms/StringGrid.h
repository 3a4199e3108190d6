// SPDX-License-Identifier: MIT
#pragma once

// A string grid used as a pixel surface: cells of 1 x 1 device pixel, no
// lines, no scrolling, no cell decoration, no cell texts.
//
// Touching a cell marks it for repainting; a pass that touches a run of one
// line marks it at once. The marked cells gather into one rectangle; once the
// queue has been emptied (by a pump, or before the loop waits) a repaint is
// posted behind everything else. Touching posts nothing itself, so a pass
// over every pixel stays a tight loop.
// The repaint runs OnDrawCell over the marked cells, row by row, outside Qt's
// paintEvent, so that a draw handler may pump messages; the handler draws
// into the grid's canvas, an off-screen image. The rows drawn so far reach
// the screen at every pump and the rest at the end; paintEvent only copies
// the canvas to the screen.
// A size set is taken, its canvas allocated, when the grid's size or canvas
// is next read: a fit sets the width and the height and reads them back, and
// allocates once; paintEvent never allocates. Where memory runs short the
// grid keeps a size it has a canvas for, and the user is told.

#include "toolkit/forms/Form.h"
#include "toolkit/forms/Graphics.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class GridWidget;
class QWidget;
class TStringGrid;

// The marked cells, inclusive; the top row from FirstLeft on (Left, or
// further right for the rest of a repaint that another one began).
struct TCellRange {
    std::int32_t Left, Top, Right, Bottom;
    std::int32_t FirstLeft;
};

// The grid's draw handler, in one of three shapes, all run by one loop over
// the marked cells, row by row:
// - a form's draw method for one cell (Method), compiled into the loop;
// - the same handler's run form (Runs): called for a run of cells of one row,
//   it draws them up to the next pump at the latest and returns how many it
//   took, so that its steps run as a tight loop between two pumps;
// - any other callable for one cell (a test that watches the drawing),
//   called through a std::function.
class TDrawCellEvent {
public:
    using Handler = std::function<void(std::int32_t col, std::int32_t row, const TRect& rect)>;

    TDrawCellEvent() = default;
    template <class Callable>
    requires std::invocable<Callable&, std::int32_t, std::int32_t, const TRect&> TDrawCellEvent(Callable handler)
        : handler_(std::move(handler)), drawCells_(&DrawThroughHandler)
    {
    }

    // `Draw` is a draw method of `owner`'s class: (col, row, rect).
    template <auto Draw, class Owner> static TDrawCellEvent Method(Owner* owner)
    {
        return Runs<Draw, Owner, true>(owner);
    }

    // `DrawRun` is a run form of `owner`'s class: (row, first, last) draws
    // cells `first` to `last` of `row` up to its next pump at the latest, and
    // returns how many of them it took, at least one.
    template <auto DrawRun, class Owner, bool OneCell = false> static TDrawCellEvent Runs(Owner* owner)
    {
        TDrawCellEvent event;
        event.owner_ = owner;
        event.drawCells_ = [](const TDrawCellEvent& self, TStringGrid& grid, const TCellRange& marked) {
            Owner* const form = static_cast<Owner*>(self.owner_);
            if constexpr (OneCell)
                DrawRuns(grid, marked, [form](std::int32_t row, std::int32_t col, std::int32_t) {
                    (form->*DrawRun)(col, row, TRect{col, row, col + 1, row + 1});
                    return 1;
                });
            else
                DrawRuns(grid, marked, [form](std::int32_t row, std::int32_t first, std::int32_t last) {
                    return (form->*DrawRun)(row, first, last);
                });
        };
        return event;
    }

    explicit operator bool() const { return drawCells_ != nullptr; }

    // Runs the handler for every cell of `marked` that lies in the grid.
    void DrawCells(TStringGrid& grid, const TCellRange& marked) const { drawCells_(*this, grid, marked); }

private:
    // `flatten` compiles the draw handler into the loop.
    template <class DrawRun>
    [[gnu::flatten, gnu::noinline]] static void DrawRuns(TStringGrid& grid, const TCellRange& marked, DrawRun draw);
    static void DrawThroughHandler(const TDrawCellEvent& self, TStringGrid& grid, const TCellRange& marked);

    Handler handler_;
    void* owner_ = nullptr;
    void (*drawCells_)(const TDrawCellEvent&, TStringGrid&, const TCellRange&) = nullptr;
};

class TStringGrid final : public TLeftAligned, public Focusable {
public:
    // A grid of `cols` x `rows` cells, `width` x `height` device pixels,
    // aligned to the left edge of the owner's client area.
    TStringGrid(TForm& owner, int width, int height, std::int32_t cols, std::int32_t rows);
    ~TStringGrid() override;

    // The size the grid has: the size set, once its canvas is allocated.
    std::int32_t Width()
    {
        TakeSetSize();
        return width_;
    }
    std::int32_t Height()
    {
        TakeSetSize();
        return height_;
    }
    void SetWidth(std::int32_t width);
    void SetHeight(std::int32_t height);
    // The largest size the grid may take: the most the program has memory
    // for beside the grid. A size set beyond it is refused as short of
    // memory.
    void SetMaxSize(std::int32_t width, std::int32_t height);

    std::int32_t ColCount() const { return colCount_; }
    std::int32_t RowCount() const { return rowCount_; }
    void SetColCount(std::int32_t count); // a count below 1 is stored as 1
    void SetRowCount(std::int32_t count);

    bool Visible() const;
    // Hiding takes the focus to the owner; showing marks every cell.
    void SetVisible(bool visible);
    // What a screen reader calls the picture.
    void SetAccessibleName(const std::string& name);

    // Marks one cell for repainting, as setting its text does. A cell outside
    // the grid is accepted and changes nothing on screen.
    void TouchCell(std::int32_t col, std::int32_t row) { TouchCells(row, col, col); }

    // Marks cells `first` to `last` of one row, as touching each of them
    // does.
    void TouchCells(std::int32_t row, std::int32_t first, std::int32_t last)
    {
        if (static_cast<std::uint32_t>(row) >= static_cast<std::uint32_t>(rowCount_)
            || static_cast<std::uint32_t>(first) >= static_cast<std::uint32_t>(colCount_) || last < first)
            return;
        last = std::min(last, colCount_ - 1);
        if (dirtyLeft_ > dirtyRight_) {
            dirtyLeft_ = first;
            dirtyRight_ = last;
            dirtyTop_ = dirtyBottom_ = row;
        } else {
            dirtyLeft_ = std::min<std::int64_t>(dirtyLeft_, first);
            dirtyRight_ = std::max<std::int64_t>(dirtyRight_, last);
            dirtyTop_ = std::min<std::int64_t>(dirtyTop_, row);
            dirtyBottom_ = std::max<std::int64_t>(dirtyBottom_, row);
        }
    }

    // The canvas, at the grid's size.
    TCanvas& Canvas()
    {
        TakeSetSize();
        return canvas_;
    }

    TDrawCellEvent OnDrawCell;
    std::function<void(std::uint16_t& key)> OnKeyUp;

    // The toolkit's side, below the handlers.

    // Runs the draw handler for every marked cell; the posted repaint calls it.
    void Repaint();

    // Called by every message pump and by the event loop before it waits:
    // hands the rows a running repaint has drawn so far to the widget, so
    // that a paint dispatched in the pump (a modal loop's too) shows them,
    // and posts the repaint of every grid that has marked cells.
    static void FlushAll();

    QWidget* Widget() const;
    QWidget* FocusWidget() const override;
    void AlignToClient(int left, int top, int clientHeight) override;
    // The cells' place in the owner's window, in device pixels, at the size
    // the grid has taken.
    QRect DeviceRect() const { return QRect(left_, top_, width_, height_); }

private:
    friend class GridWidget;
    friend class TDrawCellEvent;
    void Flush();
    void HandOverRest();
    void ShowRows(std::int32_t first, std::int32_t last);
    void PostRepaint();
    void MarkAll();
    void TakeSetSize()
    {
        if (sizeSet_)
            TakeSize();
    }
    void TakeSize();
    void SizeSet();
    bool WindowBufferThere(QSize client) const;
    void ReportRefusedSize();
    void KeyUp(std::uint16_t key);

    TForm& owner_;
    GridWidget* widget_;
    TCanvas canvas_;
    std::int32_t left_ = 0, top_ = 0;
    // The size the grid has, its canvas's; the size last set, and whether it
    // is still to be taken; the most it may take.
    std::int32_t width_ = 0, height_ = 0;
    std::int32_t setWidth_, setHeight_;
    bool sizeSet_ = true;
    std::int32_t maxWidth_, maxHeight_;
    // A size set that memory was short for, and the one last told the user.
    QSize refused_, reported_;
    bool reportPosted_ = false;
    std::int32_t colCount_, rowCount_;
    // The marked cells, inclusive; empty while left > right. 64-bit, so that
    // the passes' stores to them cannot alias their own 32-bit variables
    // (toolkit/README.md, "Types chosen for the optimizer").
    std::int64_t dirtyLeft_ = 1, dirtyTop_ = 1, dirtyRight_ = 0, dirtyBottom_ = 0;
    bool repaintPosted_ = false;
    // While a repaint runs: the row it draws, and the first row it has not
    // yet handed to the widget in full; the cells it draws, the first one
    // not drawn at its handler's last pump, and the forms up modally when it
    // began. A modal loop opened in its handler's pump takes the rest over,
    // so that the whole picture is on the screen before that loop waits;
    // the repaint then stops where it was.
    struct Progress {
        bool running = false;
        std::int32_t drawingRow = 0;
        std::int32_t unshownRow = 0;
        TCellRange marked{};
        std::int32_t nextRow = 0, nextColumn = 0;
        std::size_t modalForms = 0;
        bool handedOver = false;
    };
    Progress repaint_;
    // The rest of a repaint handed over to a modal loop, still to be drawn.
    std::optional<TCellRange> rest_;
};

// The repaint's loop: every marked cell that lies in the grid, row by row
// from the top, left to right within a row, handed to the draw handler in
// runs. The counts are read afresh after every run: a handler running nested
// in a draw handler's pump may change them.
template <class DrawRun> void TDrawCellEvent::DrawRuns(TStringGrid& grid, const TCellRange& marked, DrawRun draw)
{
    for (std::int32_t row = marked.Top; row <= marked.Bottom && row < grid.RowCount(); ++row) {
        grid.repaint_.drawingRow = row;
        for (std::int32_t col = row == marked.Top ? marked.FirstLeft : marked.Left;
             col <= marked.Right && col < grid.ColCount();) {
            col += draw(row, col, std::min(marked.Right, grid.ColCount() - 1));
            if (grid.repaint_.handedOver)
                return;
        }
    }
}
