// SPDX-License-Identifier: MIT
#pragma once

// A held key's releases. X servers repeat a held key as pairs of a release
// and a press with one timestamp, which Qt does not always flag as repeats.
// The windows note every key press they get; a release of a key seen pressed
// is physical only when no press of that key with its timestamp follows it
// within a short, bounded wait. A key never seen pressed is released at once.

class QKeyEvent;

void NoteKeyPress(const QKeyEvent& press);
bool IsPhysicalRelease(const QKeyEvent& release);
