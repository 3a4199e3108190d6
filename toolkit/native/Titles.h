// SPDX-License-Identifier: MIT
#pragma once

// How a window's title reaches the window system: every caption is the
// window's at once, but what is sent adapts to how fast the window system
// takes it, since the painter and the reversal set one for every line of a
// picture.
// - On X the two title properties go into the connection's buffer at once
//   (a full buffer blocks, it never fails), and the buffer is flushed at
//   most once a millisecond.
// - On Wayland each title is a request the compositor must read and act on
//   (sway draws its title bar anew for each), and a client whose socket
//   fills while the compositor is busy is cut off. A title is handed to the
//   compositor at most once a display frame; one set meanwhile is held, and
//   a newer one replaces it.
// - Elsewhere (the offscreen platform) the window's title is set at once.
// Whatever waits goes out at the next pump, or before the program waits, so
// the last caption of a pass is never held back.

#include <string>

class QWindow;

namespace native {

// Gives the top-level `window`, which has a native window, the title
// `latin1Title` as the window system can take it.
void SetTitle(QWindow& window, const std::string& latin1Title);

// Sends a title that is still waiting. The message pump calls it, and so does
// the event loop before it waits.
void SendTitles();

} // namespace native
