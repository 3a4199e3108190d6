// SPDX-License-Identifier: MIT
#include "toolkit/forms/GridWidget.h"

#include "toolkit/forms/KeyReleaseFilter.h"
#include "toolkit/forms/Keys.h"
#include "toolkit/forms/StringGrid.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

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

void GridWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // In device pixels: the widget lies at the window's origin, so one unit
    // is one pixel of the window at any scale.
    const qreal ratio = devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QImage& image = grid_.Canvas().Image();
    const QRect cells = grid_.DeviceRect() & grid_.owner_.DeviceClientRect();
    painter.drawImage(cells.topLeft(), image, QRect(QPoint(0, 0), cells.size()));
    // Around the cells, the border and any client area the grid leaves, in
    // the window's colour.
    const QColor colour = grid_.owner_.Color().isValid() ? grid_.owner_.Color() : palette().color(backgroundRole());
    const QRect all(QPoint(0, 0), size() * ratio + QSize(1, 1));
    for (const QRect& rect : QRegion(all) - cells)
        painter.fillRect(rect, colour);
}

void GridWidget::keyPressEvent(QKeyEvent* event)
{
    KeyReleaseFilter::ForDisplay().NotePress(*event);
    QWidget::keyPressEvent(event);
}

void GridWidget::keyReleaseEvent(QKeyEvent* event)
{
    const QPointer<GridWidget> alive(this);
    if (KeyReleaseFilter::ForDisplay().IsPhysicalRelease(*event) && alive)
        grid_.KeyUp(VirtualKey(event->key()));
}
