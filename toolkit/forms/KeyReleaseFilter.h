// SPDX-License-Identifier: MIT
#pragma once

// Tells the user letting go of a key from a held key's repeats.
//
// Qt flags the repeats it recognises. On X a held key otherwise comes as
// pairs of a release and a press with one timestamp, which Qt does not always
// flag, so the filter for the display first asks the X server to send a held
// key as presses alone (XKB's detectable auto-repeat): then, as on Wayland
// and offscreen, every release Qt does not flag is the user's, and it is
// handled at once. Only where the server refuses are the pairs told apart by
// waiting, briefly and bounded, for the press of a pair.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class QKeyEvent;
class QObject;

class KeyReleaseFilter {
public:
    // The filter the windows share; asks the X server once.
    static KeyReleaseFilter& ForDisplay();

    // `repeatsComeAsPairs`: a held key may come as release-press pairs that
    // Qt leaves unflagged.
    explicit KeyReleaseFilter(bool repeatsComeAsPairs) : repeatsComeAsPairs_(repeatsComeAsPairs) { }

    // The windows note every key press they get.
    void NotePress(const QKeyEvent& press);
    bool IsPhysicalRelease(const QKeyEvent& release);
    // The virtual-key code of a key the user let go of in `window`; none for
    // a held key's repeat, or when the window went away while the release
    // was told apart.
    std::optional<std::uint16_t> ReleasedKey(const QObject& window, const QKeyEvent& release);

private:
    struct RepeatWait;

    bool repeatsComeAsPairs_;
    std::set<int> keysDown_;
    std::vector<RepeatWait*> waits_;
};
