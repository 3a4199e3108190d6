// SPDX-License-Identifier: MIT
#pragma once

// What the window system is and how it answers, for the forms above: whether
// sizes and states are its to grant, and a bounded wait for its answer.

#include <functional>

class QWindow;

namespace native {

// Under a Wayland compositor, which draws no frame for Qt's windows and
// places them itself.
bool IsWayland();

// Whether sizes and states are the window system's to grant: a Wayland
// compositor always decides them, an X server only when a window manager
// runs. Elsewhere (a bare X server, the offscreen platform) a window's own
// requests take effect at once.
bool DecidesGeometry();

// Processes the window system's events until `answered` holds or the bound
// has passed. Input and timers wait meanwhile, so no handler runs inside the
// request. Window systems answer within milliseconds; the bound only keeps
// one that never answers from stopping the program.
void AwaitAnswer(const std::function<bool()>& answered);

// Whether Qt tells the window system which window is modal: an X window
// manager reads it from the window's state, and Qt's Wayland client tells a
// compositor that offers xdg_wm_dialog_v1, from Qt 6.8 on. Elsewhere (Qt's
// Wayland client before 6.8, sway) Qt's modality lives in the program alone:
// it holds back the input of the other windows, the keys the compositor
// hands one of them included.
bool ModalityReachesWindowSystem();

// Qt paints on 15-, 16-, 24-, 30- and 32-bit screens.
inline constexpr int FewestPaintableBits = 15;

// The bits a pixel of the primary screen has when Qt cannot paint on it (an
// 8-bit PseudoColor X screen: Qt's backing store has no image format for
// fewer than 15), else 0. Any screen Qt paints on shows the pictures.
int UnpaintableScreenDepth();

// The same, ended also once a Wayland compositor has shown a frame of
// `window` painted after the call: by then it has handled every request
// sent before, and what it sent in return has been taken in. An answer it has not sent by then comes
// later, on its own time (weston activates a window only when a closed
// dialog has faded out), and carries nothing the caller waits for.
// Elsewhere the same as AwaitAnswer.
void AwaitAnswerOrFrame(QWindow& window, const std::function<bool()>& answered);

// Under a Wayland compositor, ends the process with `status` at once, once
// the program's windows are gone: what their ends asked of the compositor
// is sent first, and the standard streams are flushed. Qt's own teardown of
// its Wayland connection is left out, since Qt 6.4's can wait forever.
// Elsewhere it returns, and the program ends as usual.
void EndOnWayland(int status);

} // namespace native
