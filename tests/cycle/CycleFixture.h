// SPDX-License-Identifier: MIT
#pragma once

// Helpers for the tests of the display cycle, the configuration dialog and
// the configuration flow: a log of timer events on the virtual clock, the
// dialog opened by ESC and answered from inside its modal loop, and the
// user's actions in the dialog.

#include "support/Captions.h"
#include "tests/support/ProgramFixture.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The first 100 digits of pi, as the digit file holds them.
inline const std::string PiDigits
    = "3141592653589793238462643383279502884197169399375105820974944592307816406286208998628034825342117067";

// How a test closes the dialog once it has done its part in it.
enum class Close { Okay, Cancel, Exit, Frame, AsIs };
void PrintTo(Close how, std::ostream* os);

class CycleTest : public ProgramFixture {
protected:
    // From now on every timer event is logged as (clock time, 1 or 2) before
    // its handler runs.
    void RecordTimerEvents();
    std::vector<std::pair<std::int64_t, int>> events_;

    // Releases ESC in the main window's focused widget. Once the dialog shows
    // modally, `act` runs in it and the dialog is closed as `act` says.
    // Returns whether the dialog was shown.
    bool Configure(std::function<Close(TForm2&)> act, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The same for a key released in `target`, the grid or the main window.
    bool ConfigureFrom(QWidget* target, std::function<Close(TForm2&)> act,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Shows the dialog modally by itself, runs `act` in it, closes it as
    // `act` says and returns ShowModal's result.
    int ShowDialog(std::function<Close(TForm2&)> act);

    // Releases `qtKey` in `target` and reports whether the dialog opened
    // (it is closed with "Cancel" at once if it does).
    bool DialogOpensOnRelease(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
};

// The user's actions in the dialog.
void Pick(TRadioGroup& group, int item);
void Click(TCheckBox& box);
void Click(TButton& button);
// Gives `field` the focus and types `keys` into it: every character is a key
// of its own, and {Home}, {End}, {Left}, {Right}, {Del} and {BS} name the
// editing keys.
void Type(TMaskEdit& field, std::string_view keys);
// Sends the key press and release of `qtKey` to `widget`.
void Press(QWidget* widget, int qtKey);

QAbstractButton* Item(const TRadioGroup& group, int item);
// The places of a field as it shows them.
std::string Shown(const TMaskEdit& field);
// Whether the control would show while its dialog shows.
bool ShownOn(const TControl& control);
// Runs a few message pumps, so that the window system's activation and
// focus reach the widgets. No time passes on the clock.
void SettleWindows();

// The colours of the first `count` pixels of a picture's first line when
// the first digit it reads is at `position` of `digits` (1-based), with the
// digits folded as the loader folds them. True stands for white.
std::vector<bool> FirstLinePixels(const std::string& digits, int position, int count);
// The same pixels as the main window's canvas shows them.
std::vector<bool> CanvasFirstLine(int count);
