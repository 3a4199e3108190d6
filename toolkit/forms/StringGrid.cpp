// SPDX-License-Identifier: MIT
#include "toolkit/forms/StringGrid.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/base/HugePages.h"
#include "toolkit/forms/DevicePixels.h"
#include "toolkit/forms/FormRegistry.h"
#include "toolkit/forms/GridWidget.h"
#include "toolkit/forms/Latin1.h"
#include "toolkit/loop/EventLoop.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace {

std::vector<TStringGrid*>& Grids()
{
    static std::vector<TStringGrid*> grids;
    return grids;
}

} // namespace

TStringGrid::TStringGrid(TForm& owner, int width, int height, std::int32_t cols, std::int32_t rows)
    : owner_(owner), widget_(new GridWidget(*this, owner.Widget())), setWidth_(std::max(width, 0)),
      setHeight_(std::max(height, 0)), maxWidth_(std::numeric_limits<std::int32_t>::max()),
      maxHeight_(std::numeric_limits<std::int32_t>::max()), colCount_(std::max(cols, 1)), rowCount_(std::max(rows, 1))
{
    owner_.AddLeftAligned(this);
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
    if (repaint_.running) {
        // At the draw handler's pump: its last fill ends where the repaint
        // has got to.
        if (canvas_.fillEnd_ != 0) {
            repaint_.nextRow = static_cast<std::int32_t>(canvas_.fillEnd_ / canvas_.stride_);
            repaint_.nextColumn = static_cast<std::int32_t>(canvas_.fillEnd_ % canvas_.stride_);
            canvas_.fillEnd_ = 0;
        }
        if (repaint_.drawingRow >= repaint_.unshownRow) {
            // The row being drawn may be drawn only in part: it is shown
            // again with the next rows.
            ShowRows(repaint_.unshownRow, repaint_.drawingRow);
            repaint_.unshownRow = repaint_.drawingRow;
        }
        if (!repaint_.handedOver && FormRegistry::ModalCount() > repaint_.modalForms)
            HandOverRest();
    }
    if ((rest_ || dirtyLeft_ <= dirtyRight_) && !repaintPosted_)
        PostRepaint();
}

// A modal loop has opened in the draw handler's pump: a repaint in that loop
// draws the cells the running one has not, in its order, and the running one
// stops when the pump returns.
void TStringGrid::HandOverRest()
{
    repaint_.handedOver = true;
    TCellRange rest = repaint_.marked;
    rest.Top = repaint_.nextRow;
    rest.FirstLeft = repaint_.nextColumn;
    if (rest.Top > repaint_.marked.Top && rest.FirstLeft < rest.Left)
        rest.FirstLeft = rest.Left; // the last fill ended a row wider than the marks
    if (rest.FirstLeft > rest.Right) {
        ++rest.Top;
        rest.FirstLeft = rest.Left;
    }
    if (rest.Top <= rest.Bottom)
        rest_ = rest;
}

// Asks the widget to copy rows `first` to `last` of the canvas to the screen.
void TStringGrid::ShowRows(std::int32_t first, std::int32_t last)
{
    // The widget's coordinates are layout pixels; the canvas's device pixels.
    widget_->update(ToLayoutRect(QRect(left_, top_ + first, width_, last - first + 1), widget_->devicePixelRatioF()));
}

void TStringGrid::SetWidth(std::int32_t width)
{
    setWidth_ = std::max(width, 0);
    SizeSet();
}

void TStringGrid::SetHeight(std::int32_t height)
{
    setHeight_ = std::max(height, 0);
    SizeSet();
}

void TStringGrid::SetMaxSize(std::int32_t width, std::int32_t height)
{
    maxWidth_ = std::max(width, 0);
    maxHeight_ = std::max(height, 0);
    SizeSet();
}

// A size the grid does not have is tried again at the next read, also one
// that memory was short for the last time; once the size set is the one the
// grid has, a size refused before is told again when it is asked again.
void TStringGrid::SizeSet()
{
    sizeSet_ = setWidth_ != width_ || setHeight_ != height_;
    if (!sizeSet_)
        refused_ = reported_ = QSize();
}

// The size set, within the largest, with its canvas and the memory the
// window's own buffer takes at that size: where memory is short, no larger
// in either direction than the canvas already is, or else the size the grid
// has. A size set that is not taken is told the user once the handler that
// set it has returned, and the window is brought back to the grid's size.
void TStringGrid::TakeSize()
{
    sizeSet_ = false;
    const std::int32_t width = std::min(setWidth_, maxWidth_), height = std::min(setHeight_, maxHeight_);
    for (const QSize size : {QSize(width, height), QSize(std::min(width, width_), std::min(height, height_))}) {
        if (size == QSize(width_, height_))
            break;
        try {
            if (!WindowBufferThere(size))
                throw std::bad_alloc();
            canvas_.Resize(size.width(), size.height());
            width_ = size.width();
            height_ = size.height();
            break;
        } catch (const std::bad_alloc&) {
        }
    }
    if (width_ == setWidth_ && height_ == setHeight_) {
        refused_ = reported_ = QSize();
        return;
    }
    refused_ = QSize(setWidth_, setHeight_);
    // Nothing is painted, which would have Qt allocate its buffer of the
    // window at the size refused, until the window is back at the grid's.
    owner_.Widget()->setUpdatesEnabled(false);
    if (std::exchange(reportPosted_, true))
        return;
    QMetaObject::invokeMethod(
        widget_, [this] { ReportRefusedSize(); }, Qt::QueuedConnection);
}

// Whether the memory is there for Qt's buffer of the window with a client
// area of `client` device pixels (a grid of that size): the window's
// device pixels at 32 bits, and half as much again for the copy Qt makes on
// its way to an X server without shared memory, while the buffer of the old
// size still stands. Qt paints nothing at all into a window whose buffer it
// could not allocate.
bool TStringGrid::WindowBufferThere(QSize client) const
{
    const QWidget* window = owner_.Widget();
    const QSize device = ToDeviceSize(window->size(), window->devicePixelRatioF());
    const QSize band = device - owner_.DeviceClientRect().size();
    const QSize needed = client + band;
    const std::size_t pixels = std::size_t(std::max(needed.width(), 1)) * std::size_t(std::max(needed.height(), 1));
    return MemoryThere(pixels * 4 * 3 / 2);
}

// The size refused last, unless it has been told already or taken since.
// The window takes the grid's size again, the one there is memory for, so
// that the whole window shows the picture, and its fit starts the cycle at
// that size.
void TStringGrid::ReportRefusedSize()
{
    reportPosted_ = false;
    const QSize refused = refused_;
    const bool told = !refused.isValid() || std::exchange(reported_, refused) == refused;
    // A grid that never had a size (memory short at the first fit) leaves
    // the window as it is.
    if (refused.isValid() && width_ > 0 && height_ > 0) {
        // The fits on the way may change the grid's size: the one kept is
        // the one to go back to.
        const QSize kept(width_, height_);
        if (owner_.WindowState() == TWindowState::wsMaximized)
            owner_.SetWindowState(TWindowState::wsNormal);
        owner_.SetClientWidth(kept.width());
        owner_.SetClientHeight(kept.height());
    }
    owner_.Widget()->setUpdatesEnabled(true);
    if (!told)
        EventLoop::Current().Report(EOutOfMemory(refused.width(), refused.height()));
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

void TStringGrid::SetAccessibleName(const std::string& name) { widget_->setAccessibleName(Latin1(name)); }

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

QWidget* TStringGrid::FocusWidget() const { return widget_; }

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
    if (!Visible() || (!rest_ && dirtyLeft_ > dirtyRight_))
        return;
    // The rest of a repaint a modal loop took over comes first; the marks
    // then have a repaint of their own.
    TCellRange marked;
    if (rest_) {
        marked = *std::exchange(rest_, std::nullopt);
    } else {
        marked = TCellRange{static_cast<std::int32_t>(dirtyLeft_), static_cast<std::int32_t>(dirtyTop_),
                            static_cast<std::int32_t>(dirtyRight_), static_cast<std::int32_t>(dirtyBottom_),
                            static_cast<std::int32_t>(dirtyLeft_)};
        dirtyLeft_ = 1;
        dirtyRight_ = 0;
    }
    // A repaint may run nested in another one's pump; the outer one goes on
    // where it was.
    const Progress outer = std::exchange(
        repaint_, Progress{true, marked.Top, 0, marked, marked.Top, marked.FirstLeft, FormRegistry::ModalCount()});
    canvas_.fillEnd_ = 0;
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
    // The outer repaint's last fill is the one its pump noted.
    canvas_.fillEnd_ = 0;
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
