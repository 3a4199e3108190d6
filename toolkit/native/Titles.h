// SPDX-License-Identifier: MIT
#pragma once

// How a window's title reaches the window system: every caption is the
// window's at once, but what is sent adapts to how fast the window system
// takes it, since the painter and the reversal set one for every line of a
// picture.
// - On X each title the server is sent is two property changes it must
//   handle and announce to every client that watches the window. The title
//   goes to the server at most once a millisecond (a full buffer blocks, it
//   never fails); one set meanwhile is held, and a newer one replaces it.
// - On Wayland each title is a request the compositor must read and act on
//   (sway draws its title bar anew for each), and a client whose socket
//   fills while the compositor is busy is cut off. A title is handed to the
//   compositor at most once a display frame; one set meanwhile is held, and
//   a newer one replaces it. It goes to Qt through the caller's `toQt`, the
//   one call that gives Qt's records and the compositor the title, so each
//   title is one request.
// - Elsewhere (the offscreen platform) the window's title is set at once.
// Whatever waits goes out at the next pump, or before the program waits, so
// the last caption of a pass is never held back.

#include <functional>
#include <string>

class QString;
class QWindow;

namespace native {

// Gives `title` to the window through Qt's records of it (a form's widget).
using TitleToQt = std::function<void(const QString& title)>;

// Gives the top-level `window`, which has a native window, the title
// `latin1Title` as the window system can take it. Returns whether Qt's
// records of the title (beyond the window's own) are still to be given it,
// which the caller does once for a run of titles: true on X, where the
// title goes past Qt, and on the offscreen platform; false on Wayland, where
// `toQt` gives them the title.
bool SetTitle(QWindow& window, const std::string& latin1Title, const TitleToQt& toQt);

// Sends a title that is still waiting. The message pump calls it, and so does
// the event loop before it waits.
void SendTitles();

} // namespace native
