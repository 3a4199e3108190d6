// SPDX-License-Identifier: MIT
// The program's icon: 64 x 64 in 32-bit colour, the first digits of pi drawn
// as the program draws them.

#include "app/Icon.h"
#include "support/FoldedDigits.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <set>
#include <utility>

namespace {

TEST(IconTest, ShowsTheFirstDigitsOfPiThreePixelsEach)
{
    const QImage icon = QuenbarrowIcon();
    EXPECT_EQ(icon.size(), QSize(64, 64));
    EXPECT_EQ(icon.depth(), 32);
    EXPECT_TRUE(icon.hasAlphaChannel());

    // Sixteen digits to a line from (8, 12): the first two lines.
    const FoldedDigits digits("31415926535897932384626433832795028841971693993751");
    for (int n = 0; n < 32; ++n) {
        const int value = digits.values[static_cast<std::size_t>(n + 1)];
        for (int bit = 0; bit < 3; ++bit) {
            const QRgb expected = (value >> (2 - bit)) & 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            EXPECT_EQ(icon.pixel(8 + n % 16 * 3 + bit, 12 + n / 16), expected) << "digit " << n + 1;
        }
    }
    // The corners lie outside the rounded tile.
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(32, 4)), 255);
}

// The picture's 48 x 40 pixels on the 64 x 64 grid.
constexpr int PictureLeft = 8, PictureTop = 12, PictureWidth = 48, PictureHeight = 40;

TEST(IconTest, LargerSizesShowEveryPixelAsASharpSquare)
{
    const QImage grid = QuenbarrowIcon();
    for (int size : {128, 256}) {
        const QImage icon = QuenbarrowIcon(size);
        ASSERT_EQ(icon.size(), QSize(size, size));
        const int scale = size / 64;
        for (int y = PictureTop; y < PictureTop + PictureHeight; ++y)
            for (int x = PictureLeft; x < PictureLeft + PictureWidth; ++x)
                // Every pixel of the square, its edges too: nothing blurred.
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        ASSERT_EQ(icon.pixel(x * scale + dx, y * scale + dy), grid.pixel(x, y))
                            << size << " px, grid pixel " << x << ", " << y;
    }
}

TEST(IconTest, TheSvgDrawsTheSameBlackPixels)
{
    const QString svg = QString::fromUtf8(QuenbarrowIconSvg());
    ASSERT_TRUE(svg.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\"")) << svg.toStdString();
    // Runs of black pixels, each "M x y h width v1 h-width z".
    std::set<std::pair<int, int>> svgBlack;
    const QRegularExpression run(QStringLiteral("M(\\d+) (\\d+)h(\\d+)v1h-\\3z"));
    for (const QRegularExpressionMatch& m : run.globalMatch(svg))
        for (int i = 0; i < m.captured(3).toInt(); ++i)
            svgBlack.emplace(m.captured(1).toInt() + i, m.captured(2).toInt());

    const QImage grid = QuenbarrowIcon();
    std::set<std::pair<int, int>> imageBlack;
    for (int y = PictureTop; y < PictureTop + PictureHeight; ++y)
        for (int x = PictureLeft; x < PictureLeft + PictureWidth; ++x)
            if (grid.pixel(x, y) == qRgb(0, 0, 0))
                imageBlack.emplace(x, y);
    EXPECT_FALSE(imageBlack.empty());
    EXPECT_EQ(svgBlack, imageBlack);
}

} // namespace
