// SPDX-License-Identifier: MIT
#pragma once

// Window titles written straight to the X server: the title properties the
// window manager shows, _NET_WM_NAME (UTF-8) and WM_NAME (Latin-1), set in
// one write. Qt's own path costs tens of microseconds a title on X, and its
// WM_NAME stays unsent until something else flushes; the painter sets a title
// for every line of a picture.

#include <string>

class QWidget;

// Sets both title properties of the top-level `window` and sends them at once.
// False when the window is not an X window (another platform, or not yet
// created): the caller then goes through Qt.
bool SetX11Title(QWidget* window, const std::string& latin1Title);
