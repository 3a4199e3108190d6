// SPDX-License-Identifier: MIT
// On a bare X server: the server grants the program held keys as a run of
// presses with no release between them, which is what lets a key's release
// be handled at once.

#include "toolkit/native/X11.h"

#include <gtest/gtest.h>

namespace {

TEST(X11Keys, TheServerSendsAHeldKeyAsPressesAlone) { EXPECT_TRUE(native::UseX11DetectableAutoRepeat()); }

} // namespace
