// SPDX-License-Identifier: MIT
// The grid's canvas: fills are clipped to it, whatever rectangle they get,
// and its pixels reach the window's 32-bit pixels unchanged, whatever part of
// a line is copied and wherever it lands.

#include "tests/support/VirtualClock.h"
#include "toolkit/Application.h"
#include "toolkit/forms/Form.h"
#include "toolkit/forms/StringGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

class CanvasTest : public testing::Test {
protected:
    CanvasTest()
    {
        application_.UseClock(std::make_unique<VirtualClock>());
        grid_.SetHeight(3); // the grid spans its form's height; this form has no size of its own
    }

    // The canvas as rows of '#' (black) and '.' (white).
    std::string Rows()
    {
        std::string rows;
        const QImage& image = grid_.Canvas().Image();
        for (int y = 0; y < grid_.Height(); ++y) {
            for (int x = 0; x < grid_.Width(); ++x)
                rows += image.pixel(x, y) == clWhite ? '.' : '#';
            rows += '\n';
        }
        return rows;
    }

    TApplication application_;
    TForm form_;
    TStringGrid grid_{form_, 4, 3, 4, 3};
};

TEST_F(CanvasTest, FillsAreClippedToTheCanvas)
{
    struct Case {
        const char* name;
        TRect rect;
        const char* rows;
    };
    const Case cases[] = {
        {"one cell", {1, 1, 2, 2}, "####\n#.##\n####\n"},
        {"right of the canvas", {5, 0, 6, 1}, "####\n####\n####\n"},
        {"below the canvas", {0, 4, 1, 5}, "####\n####\n####\n"},
        {"over the top left corner", {-2, -1, 2, 2}, "..##\n..##\n####\n"},
        {"over the bottom right corner", {3, 2, 10, 10}, "####\n####\n###.\n"},
        {"empty", {2, 1, 2, 3}, "####\n####\n####\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_.Canvas().SetBrushColor(clBlack);
        grid_.Canvas().FillRect({0, 0, 4, 3});
        grid_.Canvas().SetBrushColor(clWhite);
        grid_.Canvas().FillRect(c.rect);
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST(CanvasPixelsTest, AnyPartOfALineReachesTheWindowUnchanged)
{
    TApplication application;
    application.UseClock(std::make_unique<VirtualClock>());
    TForm form;
    constexpr int Width = 53;
    TStringGrid grid{form, Width, 2, Width, 2};
    grid.SetHeight(2);
    TCanvas& canvas = grid.Canvas();
    // An irregular pattern: runs of 1 to 5 pixels, so that every lane of a
    // 16-pixel step sees both colours.
    for (int x = 0; x < Width; ++x) {
        canvas.SetBrushColor((x * x / 3 + x / 5) % 2 != 0 ? clWhite : clBlack);
        canvas.FillRect({x, 0, x + 1, 2});
    }
    const auto check = [&](const char* colours) {
        SCOPED_TRACE(colours);
        for (int left = 0; left < 5; ++left)
            for (int width = 0; left + width <= Width; ++width)
                for (int shift = 0; shift < 4; ++shift) { // the first pixel's place in a 16-byte block
                    std::vector<std::uint32_t> out(Width + 8, 0x12345678u);
                    canvas.ToRgb32(QRect(left, 1, width, 1), reinterpret_cast<uchar*>(out.data() + shift),
                                   static_cast<qsizetype>(out.size() * 4));
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(out[shift + x], canvas.Image().pixel(left + x, 1))
                            << "left " << left << ", width " << width << ", shift " << shift << ", pixel " << x;
                    ASSERT_EQ(out[shift + width], 0x12345678u) << "written past the line";
                }
    };
    check("black and white");
    canvas.SetBrushColor(0xff336699u);
    canvas.FillRect({7, 0, 9, 2});
    check("a third colour");
}

} // namespace
