// SPDX-License-Identifier: MIT
// The grid's canvas: fills are clipped to it, whatever rectangle they get.

#include "toolkit/Application.h"
#include "toolkit/loop/Clock.h"
#include "toolkit/forms/Form.h"
#include "toolkit/forms/StringGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

} // namespace
