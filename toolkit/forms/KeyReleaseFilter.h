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
// A release counts wherever it comes, whichever window got the key's press
// (the dialog, a message box, another program), with one exception: the
// keys pressed while a message box of start-up is up are the box's, and
// their releases, which reach the main window once the box has closed, are
// nobody's.

#include <QKeyEvent>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class QWidget;

class KeyReleaseFilter {
public:
    // The filter the windows share; asks the X server once.
    static KeyReleaseFilter& ForDisplay();

    // `repeatsComeAsPairs`: a held key may come as release-press pairs that
    // Qt leaves unflagged.
    explicit KeyReleaseFilter(bool repeatsComeAsPairs) : repeatsComeAsPairs_(repeatsComeAsPairs) { }

    // The windows note every key press their widgets get.
    void NotePress(const QKeyEvent& press);
    bool IsPhysicalRelease(const QKeyEvent& release);
    // The virtual-key code of a key the user let go of in `widget`'s window;
    // none for a held key's repeat, for a key pressed on a message box of
    // start-up, or when the widget went away while the release was told
    // apart.
    std::optional<std::uint16_t> ReleasedKey(const QWidget& widget, const QKeyEvent& release);

    // The toolkit's side: the application notes every key pressed while a
    // message box of start-up is up.
    void NoteStartUpBoxPress(const QKeyEvent& press) { boxKeys_.insert(press.key()); }

private:
    struct RepeatWait;

    bool repeatsComeAsPairs_;
    std::set<int> keysDown_;
    // The keys pressed on a message box of start-up, until they are released
    // or pressed again in a window.
    std::set<int> boxKeys_;
    std::vector<RepeatWait*> waits_;
};
