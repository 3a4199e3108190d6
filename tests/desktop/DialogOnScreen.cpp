// SPDX-License-Identifier: MIT
#include "tests/desktop/DialogOnScreen.h"

#include "support/Captions.h"

#include <algorithm>
#include <string>

OpenedDialog OpenDialog(DesktopSession& desktop, const WindowGeometry& main)
{
    const int x = std::max(main.x, 0) + std::min(20, main.width / 2);
    const int y = std::max(main.y, 0) + std::min(20, main.height / 2);
    // Weston gives the keyboard to the window clicked last.
    if (desktop.Kind() == Desktop::Weston)
        desktop.ClickAt(x, y);
    else
        desktop.MoveTo(x, y);
    desktop.Key("Escape");
    OpenedDialog dialog{desktop.WaitForWindow(DialogTitlePattern), {}};
    PollUntil([&] {
        dialog.geometry = desktop.Geometry(dialog.window);
        return dialog.geometry.width > 0;
    });
    return dialog;
}

void Press(DesktopSession& desktop, const WindowGeometry& dialog, Spot spot)
{
    desktop.ClickAt(dialog.x + spot.x, dialog.y + spot.y);
}

void TypeInto(DesktopSession& desktop, const WindowGeometry& dialog, Spot field, int value)
{
    Press(desktop, dialog, field);
    desktop.Key("End");
    for (int i = 0; i < 4; ++i)
        desktop.Key("BackSpace");
    desktop.Type(std::to_string(value));
}

void TypeSizeByKeysAndOkay(DesktopSession& desktop, int width, int height)
{
    desktop.Key("Tab");
    for (const int value : {width, height}) {
        desktop.Key("Tab");
        desktop.Key("End");
        for (int i = 0; i < 4; ++i)
            desktop.Key("BackSpace");
        desktop.Type(std::to_string(value));
    }
    for (int i = 0; i < 3; ++i)
        desktop.Key("Tab");
    desktop.Key("space");
}
