// SPDX-License-Identifier: MIT
#include "toolkit/forms/StringGrid.h"

#include "toolkit/forms/GridWidget.h"
#include "toolkit/loop/EventLoop.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace {

std::vector<TStringGrid*>& Grids()
{
    static std::vector<TStringGrid*> grids;
    return grids;
}

} // namespace

TStringGrid::TStringGrid(TForm& owner, int width, int height, std::int32_t cols, std::int32_t rows)
    : owner_(owner), widget_(new GridWidget(*this, owner.Widget())), width_(width), height_(height),
      colCount_(std::max(cols, 1)), rowCount_(std::max(rows, 1))
{
    owner_.AddLeftAligned(this);
    Resized();
    Grids().push_back(this);
}

TStringGrid::~TStringGrid()
{
    std::erase(Grids(), this);
    delete widget_;
}

void TStringGrid::FlushAll()
{
    for (TStringGrid* grid : Grids())
        grid->Flush();
}

void TStringGrid::Flush()
{
    if (repaint_.running && repaint_.drawingRow >= repaint_.unshownRow) {
        // The row being drawn may be drawn only in part: it is shown again
        // with the next rows.
        ShowRows(repaint_.unshownRow, repaint_.drawingRow);
        repaint_.unshownRow = repaint_.drawingRow;
    }
    if (dirtyLeft_ <= dirtyRight_ && !repaintPosted_)
        PostRepaint();
}

// Asks the widget to copy rows `first` to `last` of the canvas to the screen.
void TStringGrid::ShowRows(std::int32_t first, std::int32_t last)
{
    // The widget's coordinates are layout pixels; the canvas's device pixels.
    const qreal ratio = widget_->devicePixelRatioF();
    const QRectF rows(left_, top_ + first, width_, last - first + 1);
    widget_->update(QRectF(rows.topLeft() / ratio, rows.size() / ratio).toAlignedRect());
}

void TStringGrid::Resized() { canvasStale_ = true; }

void TStringGrid::ResizeCanvas()
{
    canvasStale_ = false;
    canvas_.Resize(width_, height_);
}

void TStringGrid::SetWidth(std::int32_t width)
{
    width = std::max(width, 0);
    if (width == width_)
        return;
    width_ = width;
    Resized();
}

void TStringGrid::SetHeight(std::int32_t height)
{
    height = std::max(height, 0);
    if (height == height_)
        return;
    height_ = height;
    Resized();
}

void TStringGrid::AlignToClient(int left, int top, int clientHeight)
{
    // The widget spans the whole window, so that the grid can place its
    // cells, and the window its border, on whole device pixels.
    widget_->setGeometry(owner_.Widget()->rect());
    left_ = left;
    top_ = top;
    SetHeight(clientHeight);
    widget_->update();
}

void TStringGrid::SetColCount(std::int32_t count)
{
    count = std::max(count, 1);
    if (count == colCount_)
        return;
    colCount_ = count;
    MarkAll();
}

void TStringGrid::SetRowCount(std::int32_t count)
{
    count = std::max(count, 1);
    if (count == rowCount_)
        return;
    rowCount_ = count;
    MarkAll();
}

bool TStringGrid::Visible() const { return widget_->isVisible(); }

void TStringGrid::SetVisible(bool visible)
{
    if (!visible) {
        const bool hadFocus = widget_->hasFocus() || owner_.Widget()->focusWidget() == widget_;
        widget_->hide();
        if (hadFocus)
            owner_.Widget()->setFocus();
        return;
    }
    widget_->show();
    MarkAll();
}

QWidget* TStringGrid::Widget() const { return widget_; }

void TStringGrid::MarkAll()
{
    dirtyLeft_ = 0;
    dirtyTop_ = 0;
    dirtyRight_ = colCount_ - 1;
    dirtyBottom_ = rowCount_ - 1;
}

void TStringGrid::PostRepaint()
{
    repaintPosted_ = true;
    QCoreApplication::postEvent(widget_, new QEvent(GridWidget::RepaintEventType), Qt::LowEventPriority);
}

void TStringGrid::Repaint()
{
    repaintPosted_ = false;
    // A hidden grid keeps its marks until it is shown.
    if (!Visible() || dirtyLeft_ > dirtyRight_)
        return;
    const TCellRange marked{static_cast<std::int32_t>(dirtyLeft_), static_cast<std::int32_t>(dirtyTop_),
                            static_cast<std::int32_t>(dirtyRight_), static_cast<std::int32_t>(dirtyBottom_)};
    dirtyLeft_ = 1;
    dirtyRight_ = 0;
    // A repaint may run nested in another one's pump; the outer one goes on
    // where it was.
    const Progress outer = std::exchange(repaint_, Progress{true, marked.Top, 0});
    // A copy: a handler running nested in the draw handler's pump may set
    // another one.
    if (const TDrawCellEvent draw = OnDrawCell)
        EventLoop::Current().Dispatch([&] { draw.DrawCells(*this, marked); });
    // What lies right of the last column and below the last row is black.
    TCanvas& canvas = Canvas();
    canvas.SetBrushColor(clBlack);
    if (colCount_ < width_)
        canvas.FillArea(TRect{colCount_, 0, width_, height_});
    if (rowCount_ < height_)
        canvas.FillArea(TRect{0, rowCount_, width_, height_});
    // Every row from the first one a pump has not shown in full.
    ShowRows(repaint_.unshownRow, height_ - 1);
    repaint_ = outer;
}

void TStringGrid::KeyUp(std::uint16_t key)
{
    if (OnKeyUp)
        EventLoop::Current().Dispatch([&] { OnKeyUp(key); });
}

void TDrawCellEvent::DrawThroughHandler(const TDrawCellEvent& self, TStringGrid& grid, const TCellRange& marked)
{
    DrawRuns(grid, marked, [&self](std::int32_t row, std::int32_t col, std::int32_t) {
        self.handler_(col, row, TRect{col, row, col + 1, row + 1});
        return 1;
    });
}
