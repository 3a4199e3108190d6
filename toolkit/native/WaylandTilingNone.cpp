// SPDX-License-Identifier: MIT
// Built without Qt's Wayland client's private headers: no window counts as
// tiled, and a typed size is asked as on a floating window.
#include "toolkit/native/WaylandTiling.h"

namespace native {

bool WaylandTiled(const QWindow*) { return false; }

} // namespace native
