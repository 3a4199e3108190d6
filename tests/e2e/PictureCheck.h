// SPDX-License-Identifier: MIT
#pragma once

// What the screen must show: the picture worked out from the digits with a
// few lines of the test's own, compared with a screenshot of the client area.

#include "support/Captions.h"
#include "support/ExpectedPicture.h"
#include "tests/e2e/XSession.h"

#include <cstdint>
#include <string>
#include <vector>

inline const std::string PictureDone = PaintedCaptionPattern;
inline const std::string ReversalDone = ReversedCaptionPattern;

// Pixels of the client area that differ from the picture (or its inverse).
int Mismatches(const Screenshot& shot, const WindowGeometry& window, const std::vector<std::uint8_t>& digits,
               int start, bool inverted);

class PictureCheck {
public:
    explicit PictureCheck(XSession& x) : x_(x) {}

    // Writes the digit file into `folder`; the digits as the program stores them.
    std::vector<std::uint8_t> Digits(const std::string& folder);

    // Waits for a caption matching `pattern` (and other than `previous`),
    // then for the screen to show the picture that caption names. A repaint
    // may still be under way when the caption changes, so the screen is read
    // again until it matches or the caption moves on. Returns the caption.
    std::string ExpectPicture(const std::string& pattern, const std::vector<std::uint8_t>& digits, bool inverted,
                              const std::string& previous = {});

    // The same after a resize by the window manager, which may send more
    // than one size: a picture replaced by the next before it showed is
    // followed to that one. The picture the window settles on must be exact.
    std::string ExpectSettledPicture(const std::string& pattern, const std::vector<std::uint8_t>& digits,
                                     bool inverted, const std::string& previous);

    // The starting digit a caption names.
    static int StartOf(const std::string& caption);

private:
    // Waits for a caption matching `pattern` other than `previous`; sets the
    // window that shows it.
    std::string WaitForCaption(const std::string& pattern, const std::string& previous, std::string& window);
    // Pixels of `window` that differ from the picture `name` names, read
    // again until none does; a failure when they still differ while the
    // caption stays. Nonzero when the caption moved on first.
    int MismatchesShown(const std::string& window, const std::string& name, const std::vector<std::uint8_t>& digits,
                        bool inverted);

    XSession& x_;
};
