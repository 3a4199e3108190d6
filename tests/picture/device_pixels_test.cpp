// SPDX-License-Identifier: MIT
// Picture cells are device pixels. Run with QT_SCALE_FACTOR=2, a
// screen scaled by the desktop: one grid cell is still one physical pixel, so
// the picture has twice as many pixels per line as the window is wide in
// layout pixels.

#include "tests/picture/PictureFixture.h"

#include <QPixmap>

namespace {

using DevicePixelsTest = PictureFixture;

TEST_F(DevicePixelsTest, TheScreenIsScaledByTwo)
{
    ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), "2") << "this program runs with QT_SCALE_FACTOR=2";
    WriteDigitFile("31415926535897932384");
    Start();
    EXPECT_EQ(Form1->Widget()->devicePixelRatioF(), 2.0);
}

TEST_F(DevicePixelsTest, TheDesignSizedWindowHasOneCellPerPhysicalPixel)
{
    WriteDigitFile("31415926535897932384");
    Start();
    ASSERT_EQ(Form1->Widget()->devicePixelRatioF(), 2.0);
    const int logicalWidth = Form1->Widget()->width() - 2 * 3;
    const int logicalHeight = Form1->Widget()->height() - 2 * 3;

    EXPECT_EQ(PixelsPerLine, Form1->ClientWidth());
    EXPECT_EQ(LineCount, Form1->ClientHeight());
    EXPECT_EQ(PixelsPerLine, 2 * logicalWidth);
    EXPECT_EQ(LineCount, 2 * logicalHeight);
    EXPECT_EQ(Form1->StringGrid1.ColCount(), PixelsPerLine);
    EXPECT_EQ(Form1->StringGrid1.RowCount(), LineCount);
    EXPECT_EQ(Canvas().size(), QSize(PixelsPerLine, LineCount));
    EXPECT_EQ(Form1->StringGrid1.Widget()->size(), QSize(logicalWidth, logicalHeight));
}

TEST_F(DevicePixelsTest, AFittedClientSizeIsInDevicePixelsAndThePictureFillsIt)
{
    StartAt(200, 100);
    ASSERT_EQ(Form1->Widget()->devicePixelRatioF(), 2.0);

    EXPECT_EQ(PixelsPerLine, 200);
    EXPECT_EQ(LineCount, 100);
    EXPECT_EQ(Form1->Widget()->width() - 2 * 3, 100) << "100 layout pixels wide";
    EXPECT_EQ(Form1->Widget()->height() - 2 * 3, 50);
    EXPECT_EQ(Canvas().size(), QSize(200, 100));
    EXPECT_EQ(RepaintBatch, 199 * 99);

    Advance(100);
    const QImage canvas = Canvas();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(IsWhite(canvas, x, y), CellColours(x, y) == 'W') << x << ", " << y;

    // On screen each cell covers one physical pixel.
    const QImage shown = Form1->StringGrid1.Widget()->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(200, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(shown.pixel(x, y) == 0xffffffffu, CellColours(x, y) == 'W') << x << ", " << y;
}

} // namespace
