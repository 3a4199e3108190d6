// SPDX-License-Identifier: MIT
// A new size that memory is short for: what the size needs (the colour
// table's growth, the grid's canvas, and the window's own buffer, which Qt
// allocates at the next paint) is asked for in the fit, from a source that
// runs short at a size the test chooses. The user is told in plain words,
// once; the window goes back to a size there is memory for, with a picture
// of that size, and the display cycle goes on.

#include "support/Captions.h"
#include "tests/picture/PictureFixture.h"

#include "toolkit/base/HugePages.h"

#include <QSize>

#include <regex>

#include <cstddef>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Allocations of more than this many bytes fail; no limit while 0.
std::size_t shortAbove = 0;

void* ShortSource(std::size_t alignment, std::size_t bytes)
{
    if (shortAbove != 0 && bytes > shortAbove)
        return nullptr;
    return std::aligned_alloc(alignment, bytes);
}

constexpr std::size_t MiB = std::size_t{1} << 20;

class ShortMemoryTest : public PictureFixture {
protected:
    ShortMemoryTest() { HugePageSource = ShortSource; }
    ~ShortMemoryTest() override
    {
        shortAbove = 0;
        HugePageSource = [](std::size_t alignment, std::size_t bytes) { return std::aligned_alloc(alignment, bytes); };
    }

    static std::string Words(int width, int height)
    {
        return "Not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) + " picture.";
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const RecordedBox& box : boxes_)
            texts.push_back(box.text);
        return texts;
    }

    // The picture geometry, the grid and its canvas all have `size`, inside
    // the colour table.
    void ExpectPictureSize(QSize size)
    {
        EXPECT_EQ(QSize(PixelsPerLine, LineCount), size);
        EXPECT_EQ(QSize(Form1->StringGrid1.ColCount(), Form1->StringGrid1.RowCount()), size);
        EXPECT_EQ(Form1->StringGrid1.Canvas().Image().size(), size);
        EXPECT_GE(CellColours.Columns(), PixelsPerLine + 1);
        EXPECT_GE(CellColours.Lines(), LineCount + 2);
    }

    // The cycle goes on: the fit's 100 ms bring a picture, and the canvas
    // shows it.
    void ExpectAPictureShown()
    {
        ASSERT_TRUE(Form1->Timer1.Enabled());
        Advance(Form1->Timer1.Interval());
        EXPECT_TRUE(std::regex_search(Form1->Caption(), std::regex(PaintedCaptionPattern))) << Form1->Caption();
        EXPECT_TRUE(Form1->Timer2.Enabled());
        const QImage canvas = Canvas();
        int wrong = 0;
        for (int y = 0; y < LineCount; ++y)
            for (int x = 0; x < PixelsPerLine; ++x)
                wrong += (canvas.pixel(x, y) == 0xffffffffu) != (CellColours(x, y) == u8'W');
        EXPECT_EQ(wrong, 0) << "cells that differ from the picture";
    }
};

struct ShortCase {
    const char* name;
    std::vector<QSize> before; // client sizes taken with memory to spare
    std::size_t shortAbove;
    QSize asked;
    QSize picture;
};

std::ostream& operator<<(std::ostream& out, const ShortCase& c) { return out << c.name; }

class ShortFitTest : public ShortMemoryTest, public testing::WithParamInterface<ShortCase> { };

TEST_P(ShortFitTest, KeepsAPictureThereIsMemoryForAndSaysSo)
{
    const ShortCase& c = GetParam();
    StartWithDigits("31415926535897932384");
    for (const QSize size : c.before)
        ResizeClient(size.width(), size.height());
    Application->ProcessMessages();
    boxes_.clear();
    shortAbove = c.shortAbove;

    ResizeClient(c.asked.width(), c.asked.height());
    Application->ProcessMessages();

    // The window has the picture's size: no part of it without one.
    EXPECT_EQ(QSize(Form1->ClientWidth(), Form1->ClientHeight()), c.picture);
    ExpectPictureSize(c.picture);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Words(c.asked.width(), c.asked.height())});
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_[0].caption, "Quenbarrow");
    EXPECT_EQ(boxes_[0].flags, MB_OK | MB_ICONERROR);
    ExpectAPictureShown();

    // A fit at the size kept tells nothing new.
    Form1->ResizeForm();
    Application->ProcessMessages();
    ExpectPictureSize(c.picture);
    EXPECT_EQ(boxes_.size(), 1u);

    // Asked again while memory is still short, the size is told again.
    ResizeClient(c.asked.width(), c.asked.height());
    Application->ProcessMessages();
    EXPECT_EQ(QSize(Form1->ClientWidth(), Form1->ClientHeight()), c.picture);
    EXPECT_EQ(boxes_.size(), 2u);

    // Once the memory is there, the window takes the size asked.
    shortAbove = 0;
    ResizeClient(c.asked.width(), c.asked.height());
    Application->ProcessMessages();
    ExpectPictureSize(c.asked);
    EXPECT_EQ(boxes_.size(), 2u);
    ExpectAPictureShown();
}

// The window starts at 908 x 606, its buffer about 6 bytes a pixel of the
// window; the table at 2001 x 2001 holds up to 2000 x 1999; the source hands
// out whole 2 MiB pages. A size is asked width first, then height.
INSTANTIATE_TEST_SUITE_P(Sizes, ShortFitTest,
                         testing::Values(
                             // 1200 x 606 fits in 6 MiB of window buffer; 1200 x 900 needs 8 MiB.
                             ShortCase{"TheWindowsBufferCannotGrow", {}, 6 * MiB, QSize(1200, 900), QSize(1200, 606)},
                             // Neither 2000 x 606 nor 2000 x 1000 has its window buffer: the
                             // window goes back to 908 x 606 whole, though the 908 x 1000 it
                             // passes on the way would fit.
                             ShortCase{"BothDirectionsGoBack", {}, 6 * MiB, QSize(2000, 1000), QSize(908, 606)},
                             // The table's 5.2 MB for 2601 columns fail; the grid keeps within its
                             // 2000 columns, whose 2 MiB of window buffer there is.
                             ShortCase{
                                 "TheTableCannotGrow", {QSize(908, 10)}, 4 * MiB, QSize(2600, 10), QSize(2000, 10)},
                             // No window buffer for 4000 x 1500 nor 4000 x 1200; one no larger
                             // in either direction than the 1500 x 1500 there is: the height
                             // asked.
                             ShortCase{"TheWidthIsRefusedTheHeightFollows",
                                       {QSize(4000, 100), QSize(1500, 1500)},
                                       16 * MiB,
                                       QSize(4000, 1200),
                                       QSize(1500, 1200)}),
                         [](const testing::TestParamInfo<ShortCase>& info) { return info.param.name; });

// Short at the very first fit: there is no smaller picture to go back to,
// and the window keeps its size, with the user told.
TEST_F(ShortMemoryTest, ShortAtTheFirstFitKeepsTheWindow)
{
    shortAbove = 2 * MiB;
    StartWithDigits("31415926535897932384");
    Application->ProcessMessages();
    EXPECT_EQ(QSize(Form1->ClientWidth(), Form1->ClientHeight()), QSize(908, 606));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Words(908, 606)});
}

// "Okay" with a typed size memory is short for: the flow runs to its end (its
// timers restored), the size is told once, not once per fit, and the window
// goes back to the size taken on the way, with a picture of that size.
TEST_F(ShortMemoryTest, OkayWithATypedSizeMemoryIsShortForGoesOnWithASmallerPicture)
{
    StartWithDigits("31415926535897932384");
    boxes_.clear();
    // 4000 x 606 fits, table and window buffer; 4000 x 999 does not.
    shortAbove = 16 * MiB;
    AnswerDialog([](TForm2& dialog) {
        dialog.CheckBox1.SetChecked(false);
        dialog.MaskEdit2.SetText("4000");
        dialog.MaskEdit3.SetText("999");
        return 1; // Okay
    });
    ReleaseKey(Qt::Key_Escape);
    Application->ProcessMessages();

    EXPECT_EQ(QSize(Form1->ClientWidth(), Form1->ClientHeight()), QSize(4000, 606));
    ExpectPictureSize(QSize(4000, 606));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Words(4000, 999)});
    EXPECT_FALSE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 100);
    ExpectAPictureShown();
}

} // namespace
