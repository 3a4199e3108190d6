// SPDX-License-Identifier: MIT
// What the main window shows behind the configuration dialog when ESC comes
// while a picture or a reversal is drawn: the dialog opens inside the draw
// handler's pump, and by then the cells drawn are on the screen, the others
// as they were.

#include "tests/picture/PictureFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>

#include <optional>
#include <ostream>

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

TEST_P(BehindDialogTest, TheCellsDrawnBeforeTheDialogShowBehindIt)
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
        // The dialog's loop goes on while it is up: waiting paints come in.
        QCoreApplication::processEvents();
        behind = Screen();
        drawnThen = static_cast<std::int32_t>(cellsDrawn_.size());
        return 2; // Cancel
    });
    Advance(GetParam().reversal ? ReverseDelay : 100);

    ASSERT_TRUE(behind) << "the dialog opened";
    ASSERT_EQ(drawnThen, batch) << "inside the draw handler's pump";
    int changed = 0;
    for (int i = 0; i < Width * Height; ++i) {
        const int x = i % Width, y = i / Width;
        SCOPED_TRACE(testing::Message() << "cell " << x << ", " << y);
        if (i < batch) {
            const QRgb drawn = CellColours(x, y) == u8'W' ? 0xffffffffu : 0xff000000u;
            EXPECT_EQ(CellOnScreen(*behind, x, y), drawn);
            changed += CellOnScreen(before, x, y) != drawn;
        } else {
            EXPECT_EQ(CellOnScreen(*behind, x, y), CellOnScreen(before, x, y));
        }
    }
    EXPECT_GT(changed, 0) << "the new cells differ from what the screen showed before";
}

INSTANTIATE_TEST_SUITE_P(Passes, BehindDialogTest,
                         testing::Values(BehindCase{"DuringAPicture", false}, BehindCase{"DuringAReversal", true}),
                         [](const testing::TestParamInfo<BehindCase>& info) { return info.param.name; });

} // namespace
