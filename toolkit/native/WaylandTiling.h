// SPDX-License-Identifier: MIT
#pragma once

// Whether a Wayland compositor has tiled a window: it then gives the window
// the tile's size and shows no other. Qt keeps the states of the last
// configure to its Wayland window, behind its private headers, and does not
// act on them itself; the build reads them where it finds those headers
// (QUENBARROW_WAYLAND_TILING), else no window counts as tiled.

class QWindow;

namespace native {

bool WaylandTiled(const QWindow* window);

} // namespace native
