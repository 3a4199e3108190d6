// SPDX-License-Identifier: MIT
// Built with Qt's Wayland client's private headers, which tie the program to
// the Qt version it was built with (the package depends on that version's
// private ABI).
#include "toolkit/native/WaylandTiling.h"

#include "toolkit/native/WindowSystem.h"

#include <QWindow>
#include <QtWaylandClient/private/qwaylandwindow_p.h>

namespace native {

bool WaylandTiled(const QWindow* window)
{
    if (!window || !IsWayland())
        return false;
    const auto* wayland = dynamic_cast<const QtWaylandClient::QWaylandWindow*>(window->handle());
    return wayland && wayland->toplevelWindowTilingStates() != QtWaylandClient::QWaylandWindow::WindowNoState;
}

} // namespace native
