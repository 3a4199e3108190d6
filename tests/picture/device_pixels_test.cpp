// SPDX-License-Identifier: MIT
// Picture cells are device pixels. Run on a screen scaled by the desktop
// (QT_SCALE_FACTOR 2, and 1.25): one grid cell is still one physical pixel,
// the window's band is 3 physical pixels, and a typed client size is that
// many physical pixels.

#include "tests/picture/PictureFixture.h"

#include <QPixmap>

#include <cmath>

namespace {

using DevicePixelsTest = PictureFixture;

double Scale() { return qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(); }

// What the main window shows, one pixel per device pixel.
QImage Shown()
{
    const QImage shown = Form1->Widget()->grab().toImage();
    EXPECT_EQ(shown.width(), qRound(Form1->Widget()->width() * Scale()));
    return shown;
}

TEST_F(DevicePixelsTest, TheScreenIsScaled)
{
    ASSERT_GT(Scale(), 1.0) << "this program runs with QT_SCALE_FACTOR above 1";
    WriteDigitFile("31415926535897932384");
    Start();
    EXPECT_EQ(Form1->Widget()->devicePixelRatioF(), Scale());
}

TEST_F(DevicePixelsTest, TheDesignSizedWindowHasOneCellPerPhysicalPixel)
{
    WriteDigitFile("31415926535897932384");
    Start();
    const int deviceWidth = qRound(Form1->Widget()->width() * Scale());
    const int deviceHeight = qRound(Form1->Widget()->height() * Scale());

    EXPECT_EQ(PixelsPerLine, Form1->ClientWidth());
    EXPECT_EQ(LineCount, Form1->ClientHeight());
    EXPECT_EQ(PixelsPerLine, deviceWidth - 2 * 3);
    EXPECT_EQ(LineCount, deviceHeight - 2 * 3);
    EXPECT_EQ(Form1->StringGrid1.ColCount(), PixelsPerLine);
    EXPECT_EQ(Form1->StringGrid1.RowCount(), LineCount);
    EXPECT_EQ(Canvas().size(), QSize(PixelsPerLine, LineCount));
}

// Sizes that a whole number of layout pixels gives exactly at both scales.
class TypedSizeTest : public DevicePixelsTest, public testing::WithParamInterface<QSize> { };

TEST_P(TypedSizeTest, IsThatManyDevicePixelsWithTheCellsInsideA3PixelBand)
{
    const QSize typed = GetParam();
    StartAt(typed.width(), typed.height());
    EXPECT_EQ(Form1->ClientWidth(), typed.width());
    EXPECT_EQ(Form1->ClientHeight(), typed.height());
    EXPECT_EQ(Canvas().size(), typed);
    EXPECT_EQ(RepaintBatch, (typed.width() - 1) * (typed.height() - 1));

    Advance(100);
    const QImage shown = Shown();
    ASSERT_EQ(shown.size(), typed + QSize(2 * 3, 2 * 3));
    const QRgb band = Form1->Color().rgb();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const bool inBand = x < 3 || y < 3 || x >= 3 + typed.width() || y >= 3 + typed.height();
            if (inBand)
                ASSERT_EQ(shown.pixel(x, y), band) << x << ", " << y;
            else
                ASSERT_EQ(shown.pixel(x, y) == 0xffffffffu, CellColours(x - 3, y - 3) == 'W') << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TypedSizeTest, testing::Values(QSize(200, 100), QSize(640, 480)),
                         [](const testing::TestParamInfo<QSize>& size) {
                             return std::to_string(size.param.width()) + "x" + std::to_string(size.param.height());
                         });

} // namespace
