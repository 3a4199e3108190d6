// SPDX-License-Identifier: MIT
#include "app/Icon.h"

#include <QPainter>
#include <QPainterPath>

#include <string_view>
#include <vector>

namespace {

// The icon is drawn on a 64 x 64 grid: a dark blue tile, and on it a 48 x 40
// picture as the program paints it, 16 digits to a line, each line starting
// afresh, 8 and 9 folded into the even or odd digit before.
constexpr int Grid = 64;
constexpr int TileRadius = 10;
constexpr int Left = 8, Top = 12, Digits = 16, Lines = 40;
const QColor TileColour(0x1d, 0x2b, 0x53);
const QRect TileRect(1, 1, Grid - 2, Grid - 2);
const QRect PictureRect(Left, Top, Digits * 3, Lines);

// The first Digits * Lines digits of pi (3, 1, 4, ...), written out here
// rather than worked out before the window shows.
constexpr char FirstDigits[] = "3141592653589793238462643383279502884197169399375105820974944592"
                               "3078164062862089986280348253421170679821480865132823066470938446"
                               "0955058223172535940812848111745028410270193852110555964462294895"
                               "4930381964428810975665933446128475648233786783165271201909145648"
                               "5669234603486104543266482133936072602491412737245870066063155881"
                               "7488152092096282925409171536436789259036001133053054882046652138"
                               "4146951941511609433057270365759591953092186117381932611793105118"
                               "5480744623799627495673518857527248912279381830119491298336733624"
                               "4065664308602139494639522473719070217986094370277053921717629317"
                               "6752384674818467669405132000568127145263560827785771342757789609";
static_assert(sizeof FirstDigits - 1 == Digits * Lines);

// The picture's black pixels as runs along each line.
std::vector<QRect> BlackRuns()
{
    std::vector<bool> black;
    int lastEven = 0, lastOdd = 0;
    for (char digit : std::string_view(FirstDigits)) {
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
