// SPDX-License-Identifier: MIT
#pragma once

// The things the program asks of the X server itself, past Qt, for its
// top-level windows:
// - window titles written straight to the server: the title properties the
//   window manager shows, _NET_WM_NAME (UTF-8) and WM_NAME (Latin-1), set in
//   one write. Qt's own path costs tens of microseconds a title on X, and its
//   WM_NAME stays unsent until something else flushes;
// - whether a window manager runs, which Qt does not say;
// - a window's size in device pixels, which Qt keeps in whole layout pixels:
//   on a scaled screen some device sizes are set only this way.

#include <QSize>

#include <string>

class QWindow;

// Without xcb at build time there is no X11 path: every call below says it
// could not, and the callers go through Qt.
namespace native {

// Whether the top-level `window` is an X window whose title WriteX11Title
// can write: false on another platform, before the window is created, or on
// a server without the title atoms.
bool IsX11TitledWindow(QWindow* window);

// Writes both title properties of the top-level `window` into the
// connection's buffer, unsent until FlushX11; Titles.h says when that is.
// Nothing is written on a connection the server has closed: Qt ends the
// program at its next event, with its message. False when the window is not
// an X window (another platform, or not yet created).
bool WriteX11Title(QWindow* window, const std::string& latin1Title);

// Sends what waits in the program's connection to the X server, unless the
// server has closed it.
void FlushX11();

// Whether the program runs on an X server with a window manager: it names its
// check window on the root window (the Extended Window Manager Hints). False
// on any other platform.
bool X11WindowManagerRunning();

// Whether the window manager says it maximizes windows: it names the
// maximized states among the hints it supports. One that does not (i3 4.22)
// never answers a request for them. False off X.
bool X11WindowManagerMaximizes();

// The size of the top-level `window` as the X server has it; an invalid size
// when it is not an X window (another platform, or not yet created).
QSize X11WindowSize(QWindow* window);

// Asks the X server to send a held key as a run of presses with no release
// between them (XKB's detectable auto-repeat), so that a release is always the
// user letting go. False when the server does not grant it, or off X.
bool UseX11DetectableAutoRepeat();

// Asks for the top-level `window` to be `size` device pixels, through the
// window manager if one runs. False when it is not an X window.
bool SetX11WindowSize(QWindow* window, QSize size);

// The synthetic ConfigureNotify events a window manager has sent the
// top-level `window` so far, and the size (device pixels) the last one gave:
// it sends one for a request it did not carry out (a tiling window manager
// keeps a tiled window's size so), and when it moves a window without
// resizing it. Counted from the first call on; none off X.
struct X11SyntheticConfigures {
    int count = 0;
    QSize size;
};
X11SyntheticConfigures X11SyntheticConfiguresOf(QWindow* window);

} // namespace native
