// SPDX-License-Identifier: MIT
#pragma once

// The two things the program asks of the X server itself, past Qt:
// - window titles written straight to the server: the title properties the
//   window manager shows, _NET_WM_NAME (UTF-8) and WM_NAME (Latin-1), set in
//   one write. Qt's own path costs tens of microseconds a title on X, and its
//   WM_NAME stays unsent until something else flushes;
// - whether a window manager runs, which Qt does not say.

#include <string>

class QWidget;

// Sets both title properties of the top-level `window` in one write. A title
// set within a millisecond of the last one sent waits in the connection's
// buffer for the next, or for SendX11Titles: a flush is a system call, and the
// painter sets a title for every line of a picture.
// False when the window is not an X window (another platform, or not yet
// created): the caller then goes through Qt.
bool SetX11Title(QWidget* window, const std::string& latin1Title);

// Sends a title that is still waiting. The message pump calls it, and so does
// the event loop before it waits.
void SendX11Titles();

// Whether the program runs on an X server with a window manager: it names its
// check window on the root window (the Extended Window Manager Hints). False
// on any other platform.
bool X11WindowManagerRunning();
