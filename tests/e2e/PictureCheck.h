// SPDX-License-Identifier: MIT
#pragma once

// What the screen must show: the picture worked out from the digits with a
// few lines of the test's own, compared with a screenshot of the client area.

#include "tests/e2e/XSession.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int Band = 3; // the band between the window's edge and its client area
inline const std::string PictureDone = "Starting digit # ([0-9]+)     Press ESC to configure$";
inline const std::string ReversalDone =
    "Starting digit #([0-9]+) \\(pixels reversed\\)     Press ESC to configure\\.$";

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

    // The starting digit a caption names.
    static int StartOf(const std::string& caption);

private:
    XSession& x_;
};
