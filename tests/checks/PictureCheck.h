// SPDX-License-Identifier: MIT
#pragma once

// What the screen must show: the picture worked out from the digits with a
// few lines of the test's own, compared with a screenshot of the client area.

#include "support/Captions.h"
#include "support/ExpectedPicture.h"
#include "tests/desktop/DesktopSession.h"

#include <cstdint>
#include <string>
#include <vector>

inline const std::string PictureDone = PaintedCaptionPattern;
inline const std::string ReversalDone = ReversedCaptionPattern;

// Pixels of the client area that differ from the picture (or its inverse).
int Mismatches(const Screenshot& shot, const WindowGeometry& window, const std::vector<std::uint8_t>& digits, int start,
               bool inverted);

class PictureCheck {
public:
    explicit PictureCheck(DesktopSession& x) : x_(x) { }

    // Writes the digit file into `folder`; the digits as the program stores them.
    std::vector<std::uint8_t> Digits(const std::string& folder);

    // Waits for a caption matching `pattern` (and other than `previous`),
    // then for the screen to show the picture that caption names. A repaint
    // may still be under way when the caption changes, so the screen is read
    // again until it matches. Meanwhile the cycle is paused with the
    // program's own double-click, so that the next pass cannot replace the
    // picture however slow the machine; the second double-click resumes it,
    // which runs the pending pass 100 ms later, and the check returns once
    // that pass is done: the cycle then waits its whole delay before the
    // pass after it. Where the desktop has no pointer (sway) or loses the
    // double-click, the screen is read while the caption stays; a
    // double-click it delivers too late to count, which pauses the cycle
    // for good, is undone by the next wait for a caption. Returns the
    // caption.
    std::string ExpectPicture(const std::string& pattern, const std::vector<std::uint8_t>& digits, bool inverted,
                              const std::string& previous = {});

    // The same after a resize by the window manager, which may send more
    // than one size: a picture replaced by the next before it showed is
    // followed to that one. The picture the window settles on must be exact.
    std::string ExpectSettledPicture(const std::string& pattern, const std::vector<std::uint8_t>& digits, bool inverted,
                                     const std::string& previous);

    // The starting digit a caption names.
    static int StartOf(const std::string& caption);

private:
    enum class Shown { Exact, Wrong, Replaced };

    // Waits for a caption matching `pattern` other than `previous`; sets the
    // window that shows it, or none when it did not come. A pause that stays
    // meanwhile is resumed.
    std::string WaitForCaption(const std::string& pattern, const std::string& previous, std::string& window);
    // Whether the picture `name` names shows exactly, reads wrong while it
    // stays (a failure), or was replaced first.
    Shown Compare(const std::string& window, const std::string& name, const std::vector<std::uint8_t>& digits,
                  bool inverted);
    // The cycle paused with the caption `name` on, by a double-click; false
    // when the pause did not take (no pointer, the double-click lost, or the
    // next pass came first).
    bool Pause(const std::string& window, const WindowGeometry& geometry, const std::string& name);
    // The cycle resumed, and the pass that follows done.
    void Resume(const std::string& window, const WindowGeometry& geometry);

    DesktopSession& x_;
};
