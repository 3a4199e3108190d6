// SPDX-License-Identifier: MIT
// A new device pixel ratio fits the grid again, as a new size does: on the
// offscreen platform with two screens (two_screens.json), the left one at
// ratio 1 and the right one at 1.5, the main window keeps its layout size
// when it moves from one to the other, and its client area in device pixels
// changes with no resize from Qt.

#include "tests/picture/PictureFixture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <regex>
#include <string>

namespace {

using PixelRatioTest = PictureFixture;

constexpr int Band = 3;

QScreen* ScreenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// Moves the main window onto `name`'s screen and lets the program handle
// what follows.
void MoveTo(const QString& name)
{
    QScreen* screen = ScreenNamed(name);
    ASSERT_NE(screen, nullptr) << "this program runs on two_screens.json's screens";
    Form1->Widget()->move(screen->geometry().topLeft() + QPoint(40, 40));
    Application->ProcessMessages();
    ASSERT_EQ(Form1->Widget()->screen(), screen);
}

// The client area in device pixels, worked out from the window's layout size.
QSize DeviceClientSize(double ratio)
{
    return QSize(qRound(Form1->Widget()->width() * ratio), qRound(Form1->Widget()->height() * ratio))
           - QSize(2 * Band, 2 * Band);
}

// Every device pixel the main window shows: the band in the window's
// colour, each cell as its letter says.
void ExpectShownPicture(const QSize& client)
{
    const QImage shown = Form1->Widget()->grab().toImage();
    ASSERT_EQ(shown.size(), client + QSize(2 * Band, 2 * Band));
    const QRgb band = Form1->Color().rgb();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const bool inBand = x < Band || y < Band || x >= Band + client.width() || y >= Band + client.height();
            if (inBand)
                ASSERT_EQ(shown.pixel(x, y), band) << x << ", " << y;
            else
                ASSERT_EQ(shown.pixel(x, y) == 0xffffffffu, CellColours(x - Band, y - Band) == 'W') << x << ", " << y;
        }
}

TEST_F(PixelRatioTest, AScreenOfAnotherRatioFitsTheGridAsAResizeDoesWith100msToTheNextPicture)
{
    StartAt(200, 100);
    RecordCaptions();
    Advance(100);
    ASSERT_EQ(PicturesPainted(), 1);
    Advance(5000);
    ASSERT_TRUE(Form1->Timer2.Enabled());
    const QSize layout = Form1->Widget()->size();

    MoveTo("right");
    ASSERT_EQ(Form1->Widget()->devicePixelRatioF(), 1.5);
    ASSERT_EQ(Form1->Widget()->size(), layout) << "Qt keeps the layout size";
    const QSize client = DeviceClientSize(1.5);
    EXPECT_EQ(QSize(Form1->ClientWidth(), Form1->ClientHeight()), client);
    EXPECT_EQ(QSize(PixelsPerLine, LineCount), client);
    EXPECT_EQ(QSize(Form1->StringGrid1.ColCount(), Form1->StringGrid1.RowCount()), client);
    EXPECT_EQ(RepaintBatch, (client.width() - 1) * (client.height() - 1));
    EXPECT_EQ(Canvas().size(), client);
    // The reversal that was due is dropped; the next picture comes 100 ms
    // after the change, at the new geometry.
    EXPECT_FALSE(Form1->Timer2.Enabled());
    Advance(99);
    EXPECT_EQ(PicturesPainted(), 1);
    Advance(1);
    EXPECT_EQ(PicturesPainted(), 2);
    // The painter's last line caption names the device lines.
    ASSERT_GE(captions_.size(), 2u);
    const std::string lines = std::to_string(client.height());
    EXPECT_TRUE(std::regex_match(captions_[captions_.size() - 2],
                                 std::regex(TitlePattern(LineCaptionText(AnyNumber, AnyNumber, lines)))))
        << captions_[captions_.size() - 2];
    ExpectShownPicture(client);

    // And back.
    MoveTo("left");
    EXPECT_EQ(QSize(PixelsPerLine, LineCount), QSize(200, 100));
    Advance(100);
    EXPECT_EQ(PicturesPainted(), 3);
    ExpectShownPicture(QSize(200, 100));
}

// A ratio change while the dialog is open is fitted once the dialog has
// closed, as a resize then is.
TEST_F(PixelRatioTest, ARatioChangeBehindTheDialogIsFittedWhenItCloses)
{
    StartAt(200, 100);
    Advance(100);
    QSize whileOpen;
    AnswerDialog([&](TForm2&) {
        MoveTo("right");
        whileOpen = QSize(PixelsPerLine, LineCount);
        return 2;
    });
    ReleaseKey(Qt::Key_Escape);
    Application->ProcessMessages();
    EXPECT_EQ(whileOpen, QSize(200, 100));
    EXPECT_EQ(QSize(PixelsPerLine, LineCount), DeviceClientSize(1.5));
}

} // namespace
