// SPDX-License-Identifier: MIT
// The program's icon: 64 x 64 in 32-bit colour, the first digits of pi drawn
// as the program draws them.

#include "app/Icon.h"
#include "support/FoldedDigits.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The first n digits of pi (3, 1, 4, ...), by the spigot of Rabinowitz and
// Wagon: the icon's digits worked out apart from the program.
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

TEST(IconTest, ShowsTheFirstDigitsOfPiThreePixelsEach)
{
    const QImage icon = QuenbarrowIcon();
    EXPECT_EQ(icon.size(), QSize(64, 64));
    EXPECT_EQ(icon.depth(), 32);
    EXPECT_TRUE(icon.hasAlphaChannel());

    // Sixteen digits to a line from (8, 12), forty lines.
    const FoldedDigits digits(PiDigits(16 * 40));
    for (int n = 0; n < 16 * 40; ++n) {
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
