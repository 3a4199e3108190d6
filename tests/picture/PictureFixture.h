// SPDX-License-Identifier: MIT
#pragma once

// The picture: painter, reversal and drawing surface on the real main window: a
// fixture that starts the program with a short digit file, fits the grid to a
// client size of the test's choice and watches what the handlers do, and a
// few lines that work out the letters a picture must hold from the digits,
// without calling the painter.

#include "support/Captions.h"
#include "support/ExpectedPicture.h"
#include "tests/support/ProgramFixture.h"

#include <QImage>
#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The letters of columns 0 to `columns` - 1 on one line, as plain characters.
std::string LettersOnLine(std::int32_t line, std::int32_t columns);
// Every letter of columns 0 to `columns` - 1 and lines 0 to `lines` - 1,
// column by column.
std::string LetterRegion(std::int32_t columns, std::int32_t lines);

// Every letter one picture writes, by the layout rule, and the digits it read.
struct PictureLetters {
    std::map<std::pair<std::int32_t, std::int32_t>, char> letters; // [column, line]
    std::int32_t digitsRead = 0;
};
// `digit(k)` is the value of the k-th digit read, from 0.
PictureLetters WorkOutPicture(std::int32_t P, std::int32_t L, const std::function<int(std::int32_t)>& digit);

// Runs a function when the event loop delivers a posted event, as any
// message waiting in the queue is delivered: only in the main loop or in a
// message pump.
class PostedCall final : public QObject {
public:
    static void Post(std::function<void()> call);
    static PostedCall* Receiver();

protected:
    bool event(QEvent* event) override;
};

class PictureFixture : public ProgramFixture {
protected:
    ~PictureFixture() override;

    // Starts the program with a short digit file, fits the grid to a client
    // area of `width` x `height` device pixels and runs the fit's repaint.
    // Timer1 is then armed for 100 ms and no picture has been painted.
    void StartAt(int width, int height);

    // The next picture starts at `start`, as a typed starting digit does.
    void SpecifyStart(std::int32_t start, std::int32_t offset = 0);
    // DigitStore[first], DigitStore[first + 1], ... := values.
    void SetDigits(std::int32_t first, const std::vector<int>& values);
    // Every CellColours entry of columns 0 to `columns` - 1 and lines 0 to
    // `lines` - 1 := letter.
    void FillLetters(std::int32_t columns, std::int32_t lines, char letter);
    // Touches every cell of the grid and runs the repaint, so that the canvas
    // shows what CellColours holds.
    void RepaintGrid();

    // Records every caption the main window shows from now on; `onCaption`,
    // if set, runs at each of them.
    void RecordCaptions();
    std::vector<std::string> captions_;
    std::function<void(const std::string&)> onCaption_;
    // How many of the recorded captions are the painter's final caption, and
    // how many the reversal's: the pictures painted and the passes run.
    int PicturesPainted() const;
    int ReversalsDone() const;

    // Wraps the grid's draw callback to count calls, record the cells and
    // tell whether a call is running; `beforeEachDraw_` runs at the start of
    // each call. The draw handler still runs for every cell.
    void WatchDrawing();
    std::int32_t drawCalls_ = 0;
    int drawDepth_ = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> cellsDrawn_; // [column, row]
    std::function<void()> beforeEachDraw_;

    // A deep copy of the grid's canvas.
    QImage Canvas() const;
    bool CanvasEquals(const QImage& image) const { return Canvas() == image; }
    // True when the canvas pixel is white, false when black; fails the test
    // for any other colour.
    static bool IsWhite(const QImage& image, int x, int y);

private:
    QMetaObject::Connection captionConnection_;
};
