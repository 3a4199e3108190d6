// The program's icon: 64 x 64 in 32-bit colour, the first digits of pi drawn
// as the program draws them.

#include "app/Icon.h"
#include "tests/support/FoldedDigits.h"

#include <gtest/gtest.h>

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

} // namespace
