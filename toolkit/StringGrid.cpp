// SPDX-License-Identifier: MIT
#include "toolkit/StringGrid.h"

#include "toolkit/Application.h"
#include "toolkit/HugePages.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps a grid's cells as pixels in an off-screen image and shows that image through a Qt widget.
// Changes to the counts or visibility only widen the marked cell range, and size changes only flag
// the canvas as stale. PostPendingRepaints then queues one event for a grid with marks; its
// delivery runs Repaint, which passes the marked range to the draw handler, blackens the unused
// canvas and requests a paint. The paint event copies the image to the window at device resolution
// and fills the surroundings.
const QEvent::Type RepaintEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// The constructor adds a grid and the destructor removes it, so PostPendingRepaints meets no dead
// pointers.
std::vector<TStringGrid*>& Grids()
{
    static std::vector<TStringGrid*> grids;
    return grids;
}

// An image on huge pages: a screen-sized canvas is some 33 MB.
QImage HugePageImage(int width, int height)
{
    const auto bytesPerLine = static_cast<std::size_t>(width) * 4;
    void* pixels = AllocateOnHugePages(bytesPerLine * static_cast<std::size_t>(height));
    // The image borrows the pixels and calls the cleanup function when its last copy goes, so the
    // allocation has to be one that free accepts.
    return QImage(static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(bytesPerLine),
                  QImage::Format_RGB32, [](void* data) { std::free(data); }, pixels);
}

} // namespace

void TCanvas::Resize(int width, int height)
{
    // At least one pixel each way, so the image is never null; width_ and height_ below still
    // record a zero size, which makes FillArea draw nothing.
    QImage image = HugePageImage(std::max(width, 1), std::max(height, 1));
    // Keep what was drawn, so that the grid shows no flash until its repaint;
    // what the old image did not cover starts black.
    const int keptRows = image_.isNull() ? 0 : std::min(image.height(), image_.height());
    const int keptColumns = image_.isNull() ? 0 : std::min(image.width(), image_.width());
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        // Going from 800x600 to 1000x500 keeps 800 pixels in each of the 500 rows and blackens the
        // 200 to their right.
        const int kept = y < keptRows ? keptColumns : 0;
        if (kept > 0)
            std::memcpy(line, image_.constScanLine(y), static_cast<std::size_t>(kept) * 4);
        std::fill(line + kept, line + image.width(), clBlack);
    }
    image_ = std::move(image);
    // Replacing the image frees the old pixels, so a pointer taken from bits_ before a resize must
    // not be used after it.
    bits_ = reinterpret_cast<Pixel*>(image_.bits());
    width_ = static_cast<std::size_t>(std::max(width, 0));
    height_ = static_cast<std::size_t>(std::max(height, 0));
    stride_ = static_cast<std::size_t>(image_.bytesPerLine() / 4);
}

// Right and Bottom are exclusive. On a canvas 8 wide, a rectangle from -5 to 10 fills columns 0 to
// 7.
void TCanvas::FillArea(TRect rect)
{
    const std::int64_t left = std::max<std::int64_t>(rect.Left, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.Top, 0);
    const std::int64_t right = std::min<std::int64_t>(rect.Right, static_cast<std::int64_t>(width_));
    const std::int64_t bottom = std::min<std::int64_t>(rect.Bottom, static_cast<std::int64_t>(height_));
    // A reversed range would send std::fill past its end; reversed rows simply end the loop below.
    if (left >= right)
        return;
    for (std::int64_t y = top; y < bottom; ++y)
        std::fill(bits_ + y * static_cast<std::int64_t>(stride_) + left,
                  bits_ + y * static_cast<std::int64_t>(stride_) + right, static_cast<Pixel>(brush_));
}

GridWidget::GridWidget(TStringGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid)
{
    // Qt erases nothing before an opaque paint, so paintEvent has to cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

bool GridWidget::event(QEvent* event)
{
    if (event->type() != RepaintEventType)
        return QWidget::event(event);
    grid_.Repaint();
    return true;
}

void GridWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // In device pixels: the widget lies at the window's origin, so one unit
    // is one pixel of the window at any scale.
    const qreal ratio = devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QImage& image = grid_.Canvas().Image();
    // Clipped to the client area, so cells never cover the form's border.
    const QRect cells = grid_.DeviceRect() & grid_.owner_.DeviceClientRect();
    painter.drawImage(cells.topLeft(), image, QRect(QPoint(0, 0), cells.size()));
    // Around the cells, the border and any client area the grid leaves, in
    // the window's colour.
    const QColor colour = grid_.owner_.Color().isValid() ? grid_.owner_.Color() : palette().color(backgroundRole());
    // The extra pixel covers a scaled size that rounds down: 333 at 1.25 is 416.25, which becomes
    // 416, then 417.
    const QRect all(QPoint(0, 0), size() * ratio + QSize(1, 1));
    for (const QRect& rect : QRegion(all) - cells)
        painter.fillRect(rect, colour);
}

void GridWidget::keyPressEvent(QKeyEvent* event)
{
    NoteKeyPress(*event);
    QWidget::keyPressEvent(event);
}

void GridWidget::keyReleaseEvent(QKeyEvent* event)
{
    // IsPhysicalRelease can run a nested event loop, in which this widget may be destroyed.
    const QPointer<GridWidget> alive(this);
    if (IsPhysicalRelease(*event) && alive)
        grid_.KeyUp(VirtualKey(event->key()));
}

TStringGrid::TStringGrid(TForm& owner, int width, int height, std::int32_t cols, std::int32_t rows)
    : owner_(owner), widget_(new GridWidget(*this, owner.Widget())), width_(width), height_(height),
      colCount_(std::max(cols, 1)), rowCount_(std::max(rows, 1))
{
    // This aligns the grid at once, calling AlignToClient from within the constructor, so the
    // widget must already exist. The height passed in gives way to the form's client height.
    owner_.AddLeftAligned(this);
    Resized();
    Grids().push_back(this);
}

TStringGrid::~TStringGrid()
{
    std::erase(Grids(), this);
    // Deleting the widget also discards a repaint event still queued for it.
    delete widget_;
}

void TStringGrid::PostPendingRepaints()
{
    for (TStringGrid* grid : Grids())
        if (grid->dirtyLeft_ <= grid->dirtyRight_ && !grid->repaintPosted_)
            grid->PostRepaint();
}

// Allocation is left to ResizeCanvas, so a run of size changes need not allocate each time.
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
    // Kept apart from the widget's geometry: the cells' origin inside the window.
    left_ = left;
    top_ = top;
    SetHeight(clientHeight);
    widget_->update();
}

void TStringGrid::SetColCount(std::int32_t count)
{
    // At least one column, so MarkAll's range is never empty.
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
        // Read before hiding, which takes the focus away. The second test covers an inactive
        // window, where hasFocus is false.
        const bool hadFocus = widget_->hasFocus() || owner_.Widget()->focusWidget() == widget_;
        widget_->hide();
        if (hadFocus)
            owner_.Widget()->setFocus();
        return;
    }
    widget_->show();
    MarkAll();
}

void TStringGrid::SetFocus() { widget_->setFocus(); }

void TStringGrid::MarkAll()
{
    // Both ends are inclusive, and a left beyond the right means that nothing is marked.
    dirtyLeft_ = 0;
    dirtyTop_ = 0;
    dirtyRight_ = colCount_ - 1;
    dirtyBottom_ = rowCount_ - 1;
}

void TStringGrid::PostRepaint()
{
    // Stays set until Repaint runs, so further marks share the one queued event. Low priority lets
    // other posted events go first.
    repaintPosted_ = true;
    QCoreApplication::postEvent(widget_, new QEvent(RepaintEventType), Qt::LowEventPriority);
}

void TStringGrid::Repaint()
{
    // Cleared before drawing, so cells marked by a handler during the draw can be posted again.
    repaintPosted_ = false;
    // A hidden grid keeps its marks until it is shown.
    if (!Visible() || dirtyLeft_ > dirtyRight_)
        return;
    const TCellRange marked{static_cast<std::int32_t>(dirtyLeft_), static_cast<std::int32_t>(dirtyTop_),
                            static_cast<std::int32_t>(dirtyRight_), static_cast<std::int32_t>(dirtyBottom_)};
    // Emptied before the handler runs; doing it afterwards would lose marks made meanwhile.
    dirtyLeft_ = 1;
    dirtyRight_ = 0;
    // A copy: a handler running nested in the draw handler's pump may set
    // another one.
    if (const TDrawCellEvent draw = OnDrawCell)
        Application->Dispatch([&] { draw.DrawCells(*this, marked); });
    // What lies right of the last column and below the last row is black.
    TCanvas& canvas = Canvas();
    canvas.SetBrushColor(clBlack);
    // A cell takes one canvas pixel: 300 columns on a canvas 800 wide leave columns 300 to 799 to
    // blacken.
    if (colCount_ < width_)
        canvas.FillArea(TRect{colCount_, 0, width_, height_});
    if (rowCount_ < height_)
        canvas.FillArea(TRect{0, rowCount_, width_, height_});
    widget_->update();
}

void TStringGrid::KeyUp(std::uint16_t key)
{
    if (OnKeyUp)
        Application->Dispatch([&] { OnKeyUp(key); });
}

// Adapts a handler that takes one cell at a time to a marked range. The lambda borrows self, which
// must therefore outlive the whole walk, even if a handler replaces OnDrawCell meanwhile.
void TDrawCellEvent::DrawThroughHandler(const TDrawCellEvent& self, TStringGrid& grid, const TCellRange& marked)
{
    DrawEach(grid, marked, [&self](std::int32_t col, std::int32_t row, const TRect& rect) { self.handler_(col, row, rect); });
}
