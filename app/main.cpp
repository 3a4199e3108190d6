// SPDX-License-Identifier: MIT
#include "app/Program.h"
#include "toolkit/Application.h"
#include "toolkit/native/WindowSystem.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

int main(int argc, char* argv[])
{
    // Without any display Qt would abort with a message about reinstalling;
    // say plainly what is missing instead. QT_QPA_PLATFORM chooses a platform
    // that needs neither, such as offscreen.
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
        std::fputs("quenbarrow: no graphical session found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "start it from an X11 or Wayland desktop\n",
                   stderr);
        return 1;
    }
    // The program takes no command line: Qt gets only the program's name, so
    // none of its own options (-qwindowgeometry and the like) apply.
    int toolkitArgc = argc > 0 ? 1 : 0;
    // Qt 6.4's Wayland text input warns on every run under mutter of a
    // keyboard leaving no surface; nothing is wrong, and nothing for the user.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.wayland.textinput.warning=false"));
    QApplication toolkit(toolkitArgc, argv);
    // The window's id on Wayland, by which the desktop finds the program's
    // menu entry, its name and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quenbarrow.quenbarrow"));
    // Qt would draw nothing there and its painter would fail at the first
    // paint: say so at once, as nothing, a message box included, can show.
    if (const int depth = native::UnpaintableScreenDepth()) {
        std::fprintf(stderr,
                     "quenbarrow: this screen has %d bits a pixel, too few to show the pictures; "
                     "start it on a screen of 16 bits a pixel or more\n",
                     depth);
        return 1;
    }
    {
        TApplication application;
        StartProgram();
        Application->Run();
    }
    // The windows are gone with the application.
    native::EndOnWayland(0);
    return 0;
}
