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
//
// A release counts only in the window that got the key's press: the release
// of a key pressed over a message box, which the press closed, or in another
// program, reaches whichever window has the focus next, and is not that
// window's key.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

class KeyReleaseFilter {
public:
    // The filter the windows share; asks the X server once.
    static KeyReleaseFilter& ForDisplay();

    // `repeatsComeAsPairs`: a held key may come as release-press pairs that
    // Qt leaves unflagged.
    explicit KeyReleaseFilter(bool repeatsComeAsPairs) : repeatsComeAsPairs_(repeatsComeAsPairs) { }

    // The windows note every key press their widgets get.
    void NotePress(const QWidget& widget, const QKeyEvent& press);
    bool IsPhysicalRelease(const QKeyEvent& release);
    // The virtual-key code of a key the user let go of in `widget`'s window;
    // none for a held key's repeat, for a key whose press that window did
    // not get, or when the widget went away while the release was told
    // apart.
    std::optional<std::uint16_t> ReleasedKey(const QWidget& widget, const QKeyEvent& release);

private:
    struct RepeatWait;

    bool repeatsComeAsPairs_;
    // The keys down, each with the window that got its press.
    std::map<int, const QWidget*> keysDown_;
    std::vector<RepeatWait*> waits_;
};
