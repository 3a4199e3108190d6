// SPDX-License-Identifier: MIT
// What the main window shows behind the configuration dialog when ESC comes
// while a picture or a reversal is drawn: the dialog opens inside the draw
// handler's pump, and before its loop waits the whole new picture is on the
// screen: the cells the repaint had not drawn yet are drawn in that loop,
// each once and in the repaint's order.

#include "tests/picture/PictureFixture.h"

#include "toolkit/loop/EventLoop.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>

#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

struct BehindCase {
    const char* name;
    bool reversal; // ESC comes during the reversal of the first picture
};

std::ostream& operator<<(std::ostream& out, const BehindCase& c) { return out << c.name; }

class BehindDialogTest : public PictureFixture, public testing::WithParamInterface<BehindCase> {
protected:
    // What the main window shows on the screen: its backing store.
    QImage Screen() const { return Form1->Widget()->screen()->grabWindow(Form1->Widget()->winId()).toImage(); }
    // Cell (x, y) on the screen, inside the 3-pixel band.
    static QRgb CellOnScreen(const QImage& screen, int x, int y) { return screen.pixel(3 + x, 3 + y); }
};

TEST_P(BehindDialogTest, TheWholePictureShowsBehindTheDialog)
{
    constexpr int Width = 10, Height = 5;
    StartAt(Width, Height);
    const std::int32_t batch = RepaintBatch;
    ASSERT_EQ(batch, 36);
    if (GetParam().reversal)
        Advance(100); // the picture the reversal inverts
    const QImage before = Screen();

    WatchDrawing();
    bool escPending = true;
    beforeEachDraw_ = [&] {
        if (!std::exchange(escPending, false))
            return;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(Form1->Widget(), new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier));
    };
    std::optional<QImage> behind;
    std::int32_t drawnThen = -1;
    AnswerDialog([&](TForm2&) {
        drawnThen = static_cast<std::int32_t>(cellsDrawn_.size());
        // What the dialog's loop does before it waits: the idle hooks, then
        // whatever they leave.
        Application->ProcessMessages();
        behind = Screen();
        return 2; // Cancel
    });
    Advance(GetParam().reversal ? ReverseDelay : 100);

    ASSERT_TRUE(behind) << "the dialog opened";
    ASSERT_EQ(drawnThen, batch) << "inside the draw handler's pump";
    int changed = 0;
    for (int i = 0; i < Width * Height; ++i) {
        const int x = i % Width, y = i / Width;
        SCOPED_TRACE(testing::Message() << "cell " << x << ", " << y);
        const QRgb drawn = CellColours(x, y) == u8'W' ? 0xffffffffu : 0xff000000u;
        EXPECT_EQ(CellOnScreen(*behind, x, y), drawn);
        changed += CellOnScreen(before, x, y) != drawn;
    }
    EXPECT_GT(changed, 0) << "the new cells differ from what the screen showed before";
    // One repaint's cells, whoever drew them: each once, row by row.
    std::vector<std::pair<std::int32_t, std::int32_t>> inOrder;
    for (int i = 0; i < Width * Height; ++i)
        inOrder.emplace_back(i % Width, i / Width);
    EXPECT_EQ(cellsDrawn_, inOrder);
}

// The same at the program's own size, where the one pump of a whole repaint
// comes in its last two rows: after it, 1513 cells of 908 x 606 are still to
// be drawn.
TEST_F(BehindDialogTest, TheLastRowsShowBehindTheDialogAtTheWindowsFirstSize)
{
    StartWithDigits("31415926535897932384");
    ASSERT_EQ(PixelsPerLine, 908);
    ASSERT_EQ(LineCount, 606);
    // The program's own draw handler, in runs. The ESC comes behind the
    // reversal's repaint in the queue, so the handler's pump takes it.
    auto escPending = std::make_shared<bool>(false);
    EventLoop::Current().AddIdleHook([escPending] {
        if (std::exchange(*escPending, false))
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(Form1->Widget(), new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier),
                                            Qt::LowEventPriority);
    });
    RecordCaptions();
    onCaption_ = [escPending](const std::string& caption) {
        if (caption == ReversedCaption(ShownStartDigit))
            *escPending = true;
    };
    // The canvas's cells that are not the reversed picture.
    const auto undrawn = [this] {
        const QImage canvas = Canvas();
        int cells = 0;
        for (int y = 0; y < LineCount; ++y)
            for (int x = 0; x < PixelsPerLine; ++x)
                cells += (canvas.pixel(x, y) == 0xffffffffu) != (CellColours(x, y) == u8'W');
        return cells;
    };
    std::optional<QImage> behind;
    int undrawnThen = -1;
    AnswerDialog([&](TForm2&) {
        undrawnThen = undrawn();
        Application->ProcessMessages();
        behind = Screen();
        return 2; // Cancel
    });
    Advance(ReverseDelay);

    ASSERT_TRUE(behind) << "the dialog opened";
    ASSERT_EQ(undrawnThen, 1513) << "the dialog opened in the draw handler's pump";
    int wrong = 0;
    for (int y = 0; y < LineCount; ++y)
        for (int x = 0; x < PixelsPerLine; ++x)
            wrong += CellOnScreen(*behind, x, y) != (CellColours(x, y) == u8'W' ? 0xffffffffu : 0xff000000u);
    EXPECT_EQ(wrong, 0) << "cells behind the dialog that are not the reversed picture";
}

INSTANTIATE_TEST_SUITE_P(Passes, BehindDialogTest,
                         testing::Values(BehindCase{"DuringAPicture", false}, BehindCase{"DuringAReversal", true}),
                         [](const testing::TestParamInfo<BehindCase>& info) { return info.param.name; });

} // namespace
