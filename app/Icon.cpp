#include "app/Icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The first digits of pi with every 8 and 9 folded into the even or odd
// value before it, as the loader stores them.
constexpr char FoldedDigits[] = "31415526535357732332646233273575226241571653353751";

} // namespace

QImage QuenbarrowIcon()
{
    constexpr int Size = 64;
    QImage icon(Size, Size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(1, 1, Size - 2, Size - 2), 10, 10);
        painter.fillPath(tile, QColor(0x1d, 0x2b, 0x53));
    }
    // A 48 x 40 picture: 16 digits to a line, each line starting afresh.
    constexpr int Left = 8, Top = 12, Digits = 16, Lines = 40;
    const int count = static_cast<int>(sizeof(FoldedDigits) - 1);
    for (int line = 0; line < Lines; ++line)
        for (int d = 0; d < Digits; ++d) {
            const int digit = FoldedDigits[(line * Digits + d) % count] - '0';
            for (int bit = 0; bit < 3; ++bit) {
                const bool black = digit & (4 >> bit);
                icon.setPixel(Left + d * 3 + bit, Top + line, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        }
    return icon;
}
