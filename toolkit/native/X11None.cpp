// SPDX-License-Identifier: MIT
// Built where xcb is not found: no X11 path, so every caller goes through Qt.
#include "toolkit/native/X11.h"

namespace native {

bool IsX11TitledWindow(QWindow*) { return false; }
bool WriteX11Title(QWindow*, const std::string&) { return false; }
void FlushX11() { }
bool X11WindowManagerRunning() { return false; }
bool X11WindowManagerMaximizes() { return false; }
bool UseX11DetectableAutoRepeat() { return false; }
QSize X11WindowSize(QWindow*) { return {}; }
bool SetX11WindowSize(QWindow*, QSize) { return false; }
X11SyntheticConfigures X11SyntheticConfiguresOf(QWindow*) { return {}; }

} // namespace native
