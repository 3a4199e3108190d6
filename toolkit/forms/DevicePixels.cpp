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

namespace {

// The least number of layout pixels whose device size is whole: a Wayland
// scale is a multiple of 1/120, so one divides 120. Else (a ratio no
// compositor sends) every size counts as whole.
int WholeStep(double ratio)
{
    for (int step = 1; step <= 120; ++step)
        if (std::abs(step * ratio - std::round(step * ratio)) < 1e-9)
            return step;
    return 1;
}

} // namespace

int WholeLayoutPixelsFor(int devicePixels, double ratio)
{
    const int step = WholeStep(ratio);
    if (step == 1)
        return LayoutPixelsFor(devicePixels, ratio);
    const int below = static_cast<int>(std::floor(devicePixels / (step * ratio))) * step;
    const int above = below + step;
    return devicePixels - below * ratio <= above * ratio - devicePixels ? below : above;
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
