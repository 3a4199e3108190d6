// SPDX-License-Identifier: MIT
#include "app/Icon.h"

#include <QPainter>
#include <QPainterPath>

#include <string>
#include <vector>

namespace {

// The first n digits of pi (3, 1, 4, ...), by the spigot of Rabinowitz and
// Wagon: plenty for a picture of a few hundred digits.
std::string PiDigits(int n)
{
    const int wanted = n;
    n += 10; // the last few digits may still wait on a carry
    std::vector<int> a(static_cast<std::size_t>(n * 10 / 3 + 2), 2);
    std::string digits;
    int nines = 0, predigit = 0;
    for (int j = 0; j <= n; ++j) {
        int q = 0;
        for (int i = static_cast<int>(a.size()); i > 0; --i) {
            const int x = 10 * a[i - 1] + q * i;
            a[i - 1] = x % (2 * i - 1);
            q = x / (2 * i - 1);
        }
        a[0] = q % 10;
        q /= 10;
        if (q == 9) {
            ++nines;
        } else {
            const bool carry = q == 10;
            if (j > 0)
                digits += static_cast<char>('0' + predigit + carry);
            digits.append(static_cast<std::size_t>(nines), carry ? '0' : '9');
            predigit = carry ? 0 : q;
            nines = 0;
        }
    }
    digits.resize(static_cast<std::size_t>(wanted));
    return digits;
}

// The icon is drawn on a 64 x 64 grid: a dark blue tile, and on it a 48 x 40
// picture as the program paints it, 16 digits to a line, each line starting
// afresh, 8 and 9 folded into the even or odd digit before.
constexpr int Grid = 64;
constexpr int TileRadius = 10;
constexpr int Left = 8, Top = 12, Digits = 16, Lines = 40;
const QColor TileColour(0x1d, 0x2b, 0x53);
const QRect TileRect(1, 1, Grid - 2, Grid - 2);
const QRect PictureRect(Left, Top, Digits * 3, Lines);

// The picture's black pixels as runs along each line.
std::vector<QRect> BlackRuns()
{
    const std::string digits = PiDigits(Digits * Lines);
    std::vector<bool> black;
    int lastEven = 0, lastOdd = 0;
    for (char digit : digits) {
        int value = digit - '0';
        value = value == 8 ? lastEven : value == 9 ? lastOdd : value;
        (value % 2 == 0 ? lastEven : lastOdd) = value;
        for (int bit = 0; bit < 3; ++bit)
            black.push_back(value & (4 >> bit));
    }
    std::vector<QRect> runs;
    constexpr int Width = Digits * 3;
    for (int line = 0; line < Lines; ++line) {
        for (int x = 0; x < Width;) {
            if (!black[static_cast<std::size_t>(line * Width + x)]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < Width && black[static_cast<std::size_t>(line * Width + x)])
                ++x;
            runs.emplace_back(Left + start, Top + line, x - start, 1);
        }
    }
    return runs;
}

const std::vector<QRect>& Runs()
{
    static const std::vector<QRect> runs = BlackRuns();
    return runs;
}

} // namespace

QImage QuenbarrowIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(double(size) / Grid, double(size) / Grid);
    QPainterPath tile;
    tile.addRoundedRect(TileRect, TileRadius, TileRadius);
    painter.fillPath(tile, TileColour);
    painter.fillRect(PictureRect, Qt::white);
    // One path for all black pixels, so that no seams show between runs
    // at sizes where pixel edges fall between the icon's pixels.
    QPainterPath black;
    black.setFillRule(Qt::WindingFill);
    for (const QRect& run : Runs())
        black.addRect(run);
    painter.fillPath(black, Qt::black);
    return icon;
}

QImage QuenbarrowIcon()
{
    static const QImage icon = QuenbarrowIcon(Grid);
    return icon;
}

QByteArray QuenbarrowIconSvg()
{
    QByteArray svg;
    svg += QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
               .arg(Grid)
               .toUtf8();
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
               .arg(TileRect.x())
               .arg(TileRect.y())
               .arg(TileRect.width())
               .arg(TileRect.height())
               .arg(TileRadius)
               .arg(TileColour.name())
               .toUtf8();
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#ffffff\"/>\n")
               .arg(PictureRect.x())
               .arg(PictureRect.y())
               .arg(PictureRect.width())
               .arg(PictureRect.height())
               .toUtf8();
    svg += "<path fill=\"#000000\" d=\"";
    for (const QRect& run : Runs())
        svg += QStringLiteral("M%1 %2h%3v1h-%3z").arg(run.x()).arg(run.y()).arg(run.width()).toUtf8();
    svg += "\"/>\n</svg>\n";
    return svg;
}
