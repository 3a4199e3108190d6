// SPDX-License-Identifier: MIT
#pragma once

// The configuration dialog on a desktop, as a person uses it: its controls
// where its layout puts them in its client area, opened with ESC over the
// main window, a field typed into, a control clicked.

#include "tests/desktop/DesktopSession.h"

// A control of the dialog: left, top, width and height in its client area.
struct DialogControl {
    int left, top, width, height;
};
inline constexpr DialogControl OkayButton{0, 320, 97, 41}, CancelButton{112, 320, 89, 41}, ExitButton{216, 320, 81, 41},
    WidthEdit{88, 288, 49, 21}, HeightEdit{248, 288, 33, 21}, MaximizeCheckBox{16, 248, 153, 25};
inline constexpr int DialogClientWidth = 297, DialogClientHeight = 361;

// A point of the dialog's client area.
struct Spot {
    int x, y;
};
constexpr Spot Middle(DialogControl control)
{
    return {control.left + control.width / 2, control.top + control.height / 2};
}
// Where a person clicks: a button's or a field's middle; the check box's
// box, near its left end.
inline constexpr Spot Okay = Middle(OkayButton), Cancel = Middle(CancelButton), Exit = Middle(ExitButton),
                      WidthField = Middle(WidthEdit), HeightField = Middle(HeightEdit),
                      MaximizeBox{MaximizeCheckBox.left + 14, Middle(MaximizeCheckBox).y};

// ESC over the main window at `main`, inside it however small, and where it
// lies partly off the screen on the part on it; the dialog's window and its
// client area once it shows.
struct OpenedDialog {
    std::string window;
    WindowGeometry geometry;
};
OpenedDialog OpenDialog(DesktopSession& desktop, const WindowGeometry& main);

void Press(DesktopSession& desktop, const WindowGeometry& dialog, Spot spot);
// Clicks into the field and replaces its four places with `value`.
void TypeInto(DesktopSession& desktop, const WindowGeometry& dialog, Spot field, int value);
// Without a pointer (sway): types a size into the dialog opened for the
// first time, from the box it opens with (the delays), and presses Okay. The
// width field lies two on in the tab order, the height next, Okay three on
// from there.
void TypeSizeByKeysAndOkay(DesktopSession& desktop, int width, int height);
