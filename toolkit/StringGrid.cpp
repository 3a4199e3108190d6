#include "toolkit/StringGrid.h"

#include "toolkit/Application.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QEvent::Type RepaintEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

std::vector<TStringGrid*>& Grids()
{
    static std::vector<TStringGrid*> grids;
    return grids;
}

int Logical(int devicePixels, double pixelRatio)
{
    return static_cast<int>(std::lround(devicePixels / pixelRatio));
}

} // namespace

void TCanvas::Resize(int width, int height, double pixelRatio)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(clBlack);
    // Keep what was drawn, so that the grid shows no flash until its repaint.
    if (!image_.isNull()) {
        const int rows = std::min(image.height(), image_.height());
        const int bytes = std::min(image.bytesPerLine(), image_.bytesPerLine());
        for (int y = 0; y < rows; ++y)
            std::memcpy(image.scanLine(y), image_.constScanLine(y), static_cast<std::size_t>(bytes));
    }
    image.setDevicePixelRatio(pixelRatio);
    image_ = std::move(image);
    bits_ = reinterpret_cast<std::uint32_t*>(image_.bits());
    width_ = static_cast<std::uint32_t>(std::max(width, 0));
    height_ = static_cast<std::uint32_t>(std::max(height, 0));
    stride_ = static_cast<std::uint32_t>(image_.bytesPerLine() / 4);
}

void TCanvas::FillArea(const TRect& rect)
{
    const std::int64_t left = std::max<std::int64_t>(rect.Left, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.Top, 0);
    const std::int64_t right = std::min<std::int64_t>(rect.Right, width_);
    const std::int64_t bottom = std::min<std::int64_t>(rect.Bottom, height_);
    if (left >= right)
        return;
    for (std::int64_t y = top; y < bottom; ++y)
        std::fill(bits_ + y * stride_ + left, bits_ + y * stride_ + right, brush_);
}

GridWidget::GridWidget(TStringGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid)
{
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

void GridWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    painter.drawImage(QPointF(0, 0), grid_.Canvas().Image());
}

void GridWidget::keyPressEvent(QKeyEvent* event)
{
    NoteKeyPress(*event);
    QWidget::keyPressEvent(event);
}

void GridWidget::keyReleaseEvent(QKeyEvent* event)
{
    const QPointer<GridWidget> alive(this);
    if (IsPhysicalRelease(*event) && alive)
        grid_.KeyUp(VirtualKey(event->key()));
}

TStringGrid::TStringGrid(TForm& owner, int width, int height, std::int32_t cols, std::int32_t rows)
    : owner_(owner), widget_(new GridWidget(*this, owner.Widget())), width_(width), height_(height),
      colCount_(std::max(cols, 1)), rowCount_(std::max(rows, 1))
{
    owner_.AddLeftAligned(this);
    ResizeCanvas();
    Grids().push_back(this);
}

TStringGrid::~TStringGrid()
{
    std::erase(Grids(), this);
    delete widget_;
}

void TStringGrid::PostPendingRepaints()
{
    for (TStringGrid* grid : Grids())
        if (grid->dirtyLeft_ <= grid->dirtyRight_ && !grid->repaintPosted_)
            grid->PostRepaint();
}

void TStringGrid::ResizeCanvas()
{
    const double ratio = widget_->devicePixelRatioF();
    widget_->resize(Logical(width_, ratio), Logical(height_, ratio));
    canvas_.Resize(width_, height_, ratio);
}

void TStringGrid::SetWidth(std::int32_t width)
{
    width = std::max(width, 0);
    if (width == width_)
        return;
    width_ = width;
    ResizeCanvas();
}

void TStringGrid::SetHeight(std::int32_t height)
{
    height = std::max(height, 0);
    if (height == height_)
        return;
    height_ = height;
    ResizeCanvas();
}

void TStringGrid::AlignToClient(int left, int top, int clientHeight)
{
    widget_->move(left, top);
    SetHeight(clientHeight);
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

void TStringGrid::SetFocus() { widget_->setFocus(); }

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
    QCoreApplication::postEvent(widget_, new QEvent(RepaintEventType), Qt::LowEventPriority);
}

void TStringGrid::Repaint()
{
    repaintPosted_ = false;
    // A hidden grid keeps its marks until it is shown.
    if (!Visible() || dirtyLeft_ > dirtyRight_)
        return;
    const auto left = static_cast<std::int32_t>(dirtyLeft_), top = static_cast<std::int32_t>(dirtyTop_);
    const auto right = static_cast<std::int32_t>(dirtyRight_), bottom = static_cast<std::int32_t>(dirtyBottom_);
    dirtyLeft_ = 1;
    dirtyRight_ = 0;
    if (OnDrawCell) {
        Application->Dispatch([&] {
            // The counts are read afresh for every cell: a handler running
            // nested in a draw handler's pump may change them.
            for (std::int32_t row = top; row <= bottom && row < rowCount_; ++row)
                for (std::int32_t col = left; col <= right && col < colCount_; ++col)
                    OnDrawCell(col, row, TRect{col, row, col + 1, row + 1});
        });
    }
    // What lies right of the last column and below the last row is black.
    canvas_.SetBrushColor(clBlack);
    if (colCount_ < width_)
        canvas_.FillArea(TRect{colCount_, 0, width_, height_});
    if (rowCount_ < height_)
        canvas_.FillArea(TRect{0, rowCount_, width_, height_});
    widget_->update();
}

void TStringGrid::KeyUp(std::uint16_t key)
{
    if (OnKeyUp)
        Application->Dispatch([&] { OnKeyUp(key); });
}
