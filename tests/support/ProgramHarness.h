// SPDX-License-Identifier: MIT
#pragma once

// The real program on the virtual clock, in a fresh working folder that holds
// the digit file it is given. Message boxes are answered at once and
// recorded. Plain C++ and Qt, no test framework: the tests' ProgramFixture
// and the benchmarks both drive the program through it.

#include "Unit2/Unit2.h"
#include "app/ProgramState.h"
#include "pi/pi.h"
#include "tests/support/VirtualClock.h"
#include "toolkit/Application.h"

#include <QObject>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RecordedBox {
    std::string text;
    std::string caption;
    int flags;
    std::string mainCaption; // the main window's caption while the box was up
    bool dialogExisted; // whether the configuration dialog existed then
};

class ProgramHarness {
public:
    ProgramHarness();
    ~ProgramHarness();
    ProgramHarness(const ProgramHarness&) = delete;
    ProgramHarness& operator=(const ProgramHarness&) = delete;

    // Writes the digit file into the working folder; throws when it cannot.
    void WriteDigitFile(const std::string& bytes);
    // The main block up to the main loop.
    void Start();
    // Writes the digit file, starts the program, and moves past the first
    // picture's 100 ms wait; the program then waits to reverse.
    void StartWithDigits(const std::string& bytes);

    void Advance(std::int64_t ms) { clock_->Advance(ms); }
    std::int64_t Now() const { return clock_->NowMs(); }

    // Makes the main window's client area `width` x `height`.
    void ResizeClient(int width, int height);
    // Sends a key's press and release to the main window's focused widget.
    void ReleaseKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Double-clicks the picture.
    void DoubleClick();
    // Calls `follow` with every caption the main window's title is given, as
    // the window system gets it: the widget's own record of its title is
    // brought up to date only once for a run of captions. Throws when the
    // main window is not shown.
    QMetaObject::Connection FollowCaptions(std::function<void(const std::string&)> follow);

    // The next showing of the configuration dialog runs `act` and then
    // the result it returns (1, 2 or 3) ends the dialog.
    void AnswerDialog(std::function<int(TForm2&)> act);

    // The colour of a grid pixel on the canvas: true for white.
    bool CanvasWhite(int x, int y) const;

protected:
    std::unique_ptr<TApplication> application_;
    VirtualClock* clock_ = nullptr;
    std::vector<RecordedBox> boxes_;
    std::optional<QTemporaryDir> folder_;
    QString previousFolder_;
};

// Digits as the file holds them: one character per digit.
std::string DigitText(const std::vector<int>& digits);

// The user's hand: a key pressed and released in `target`, a double-click at `point` of
// `widget`.
void ReleaseKeyIn(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClickAt(QWidget* widget, QPoint point);
