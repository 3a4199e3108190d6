// SPDX-License-Identifier: MIT
#include "toolkit/forms/DevicePixels.h"

#include <QRectF>
#include <QtGlobal>

#include <cmath>
#include <cstdlib>

// Qt's own operators on QSize round each side with qRound.
QSize ToDeviceSize(QSize layout, double ratio) { return layout * ratio; }

QSize ToLayoutSize(QSize device, double ratio) { return device / ratio; }

int LayoutPixelsFor(int devicePixels, double ratio)
{
    const int below = static_cast<int>(std::floor(devicePixels / ratio));
    const int above = below + 1;
    if (qRound(below * ratio) == devicePixels)
        return below;
    if (qRound(above * ratio) == devicePixels)
        return above;
    return std::abs(qRound(below * ratio) - devicePixels) <= std::abs(qRound(above * ratio) - devicePixels) ? below
                                                                                                            : above;
}

QRect ToDeviceRect(const QRect& layout, double ratio)
{
    return QRectF(QPointF(layout.topLeft()) * ratio, QSizeF(layout.size()) * ratio).toAlignedRect();
}

QRect ToLayoutRect(const QRect& device, double ratio)
{
    const QRectF rect(device);
    return QRectF(rect.topLeft() / ratio, rect.size() / ratio).toAlignedRect();
}

bool IsWholeDevicePixel(double offset) { return offset == std::floor(offset); }
