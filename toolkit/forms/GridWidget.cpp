// SPDX-License-Identifier: MIT
#include "toolkit/forms/GridWidget.h"

#include "toolkit/forms/DevicePixels.h"
#include "toolkit/forms/KeyReleaseFilter.h"
#include "toolkit/forms/StringGrid.h"

#include <QKeyEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

const QEvent::Type GridWidget::RepaintEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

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
    // Qt could not start painting (no memory for the backing store, or a
    // screen it cannot paint on): the canvas is copied at the next paint.
    if (!painter.isActive())
        return;
    // In device pixels: the widget lies at the window's origin, so one unit
    // is one pixel of the window at any scale.
    const qreal ratio = devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QRect cells = grid_.DeviceRect() & grid_.owner_.DeviceClientRect();
    const QRect asked = ToDeviceRect(event->rect(), ratio) & cells;
    if (!asked.isEmpty())
        PaintCells(painter, cells, asked);
    // Around the cells, the border and any client area the grid leaves, in
    // the window's colour.
    const QColor colour = grid_.owner_.Color().isValid() ? grid_.owner_.Color() : palette().color(backgroundRole());
    const QRect all(QPoint(0, 0), ToDeviceSize(size(), ratio) + QSize(1, 1));
    for (const QRect& rect : QRegion(all) - cells)
        painter.fillRect(rect, colour);
}

// The canvas's rows in `asked` turned into 32-bit pixels: straight into the
// window's backing store where the painter draws on a 32-bit image at whole
// pixels, as it does on every platform the program runs on; else a band at a
// time through the painter. Either way a screen-sized picture never stands
// twice in 32 bits.
void GridWidget::PaintCells(QPainter& painter, const QRect& cells, const QRect& asked)
{
    // The canvas as it stands: a size set since is taken outside the paint.
    const TCanvas& canvas = grid_.canvas_;
    QPaintDevice* device = painter.paintEngine()->paintDevice();
    const QTransform toDevice = painter.deviceTransform();
    if (device && device->devType() == QInternal::Image && toDevice.type() <= QTransform::TxTranslate
        && IsWholeDevicePixel(toDevice.dx()) && IsWholeDevicePixel(toDevice.dy())) {
        QImage& target = *static_cast<QImage*>(device);
        const QPoint offset(static_cast<int>(toDevice.dx()), static_cast<int>(toDevice.dy()));
        const QRect onTarget = asked.translated(offset) & target.rect();
        if (target.format() == QImage::Format_RGB32 || target.format() == QImage::Format_ARGB32_Premultiplied) {
            if (!onTarget.isEmpty())
                canvas.ToRgb32(onTarget.translated(-offset - cells.topLeft()),
                               target.scanLine(onTarget.top()) + 4 * onTarget.left(), target.bytesPerLine());
            return;
        }
    }
    constexpr int BandRows = 64;
    if (band_.width() != cells.width())
        band_ = QImage(cells.width(), BandRows, QImage::Format_RGB32);
    for (int top = asked.top(); top <= asked.bottom(); top += BandRows) {
        const int rows = std::min(BandRows, asked.bottom() + 1 - top);
        canvas.ToRgb32(QRect(0, top - cells.top(), cells.width(), rows), band_.bits(), band_.bytesPerLine());
        painter.drawImage(QPoint(cells.left(), top), band_, QRect(0, 0, cells.width(), rows));
    }
}

void GridWidget::keyPressEvent(QKeyEvent* event)
{
    KeyReleaseFilter::ForDisplay().NotePress(*event);
    QWidget::keyPressEvent(event);
}

void GridWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (const auto key = KeyReleaseFilter::ForDisplay().ReleasedKey(*this, *event))
        grid_.KeyUp(*key);
}
