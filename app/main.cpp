// SPDX-License-Identifier: MIT
#include "app/Program.h"
#include "toolkit/Application.h"
#include "toolkit/loop/StartChecks.h"
#include "toolkit/native/WindowSystem.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// What a start takes beyond the program's own mapping, up to its first
// picture: Qt, its platform plugin and fonts, the X server's connection and
// the thread that reads it, the forms, the digits and the first canvas. Under
// an address-space limit a start needs about 80 MiB more than it has at
// this point; less makes Qt fail in ways it does not survive (a font it
// dereferences unloaded, a connection it aborts on), so a start short of
// this, with room to spare, is refused before Qt is up.
constexpr std::size_t StartAddressSpace = std::size_t(128) << 20;

constexpr char NotEnoughMemoryToStart[] = "Not enough memory to start";

void SayNotEnoughMemoryToStart() { std::fprintf(stderr, "quenbarrow: %s\n", NotEnoughMemoryToStart); }

void SayThreadFailure(const char* reason)
{
    std::fprintf(stderr, "quenbarrow: %s: the toolkit could not create a thread (%s)\n", NotEnoughMemoryToStart,
                 reason);
}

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
    if (!AddressSpaceLeft(StartAddressSpace)) {
        SayNotEnoughMemoryToStart();
        return 1;
    }
    // A thread Qt needs and cannot create would leave a process without a
    // window, waiting for good.
    EndWhenAThreadCannotStart(SayThreadFailure);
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
                     "start it on a screen of %d bits a pixel or more\n",
                     depth, native::FewestPaintableBits);
        return 1;
    }
    int status = 0;
    {
        TApplication application;
        // The forms are built outside any handler: running out of memory
        // there ends the start, said as well as it still can be.
        try {
            StartProgram();
            Application->Run();
        } catch (const std::bad_alloc&) {
            SayNotEnoughMemoryToStart();
            try {
                Application->MessageBox(NotEnoughMemoryToStart, Application->Title(), MB_OK | MB_ICONERROR);
            } catch (const std::bad_alloc&) {
            }
            status = 1;
        }
    }
    // The windows are gone with the application.
    native::EndOnWayland(status);
    return status;
}
