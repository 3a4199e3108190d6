// SPDX-License-Identifier: MIT
#pragma once

// A desktop of the test's own, the real program started there, and the tools
// a person's hands would be: a keyboard, a mouse and the screen.
//
// The desktop is the bare X server (Xvfb), the openbox or metacity window
// manager on it (metacity keeps windows inside the work area), the i3 tiling
// window manager, the weston compositor drawing its screen into an X window
// (its X11 backend), so that the same keys, clicks and screenshots reach a
// Wayland session, or the sway tiling compositor on its headless backend.
// Each kind of display server does the session's work its own way
// (DisplayServer.h).

#include "tests/desktop/Process.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Runs a command to its end with DISPLAY set to `display` (when not empty).
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& display = {},
                         const std::string& folder = {});

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowGeometry&) const = default;
};

enum class Desktop { BareX, Openbox, Metacity, I3, Weston, Sway };

// Every desktop, a row each: the name a test and the benchmarks take it by,
// and the Debian packages that start it, which the end-to-end autopkgtest
// must install (debian/tests/control) for each desktop it runs.
struct DesktopRow {
    Desktop desktop;
    std::string name;
    std::vector<std::string> packages;
};
const std::vector<DesktopRow>& Desktops();
// The desktop's row; throws for a desktop without one.
const DesktopRow& RowOf(Desktop desktop);
std::string DesktopName(Desktop desktop);
// Names a parameterised test's instance by its desktop (for
// INSTANTIATE_TEST_SUITE_P).
struct NameOfDesktop {
    template <class Instance> std::string operator()(const Instance& instance) const
    {
        return DesktopName(instance.param);
    }
};

class DisplayServer;

// The screen a desktop has unless a test asks for another.
inline constexpr int ScreenWidth = 1280, ScreenHeight = 1024;

// How the desktop shows windows, where it can (sway): the output's scale,
// whether windows float at the size they ask instead of tiling, and whether
// a window that asks for the keyboard gets it, or only turns urgent, as
// sway's own configuration has it. Geometries and screenshots are in
// physical pixels at any scale.
struct DesktopOptions {
    double scale = 1.0;
    bool floating = false;
    bool activationFocuses = true;
};

class DesktopSession {
public:
    // Starts the desktop on a screen of the size given.
    explicit DesktopSession(Desktop desktop = Desktop::BareX, int screenWidth = ScreenWidth,
                            int screenHeight = ScreenHeight, const DesktopOptions& options = {});
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // The X display, for the X tools a test runs itself; empty under sway.
    const std::string& Display() const;

    // Starts the program in `folder`, with `arguments` on its command line.
    void StartProgram(const std::string& folder, const std::vector<std::string>& arguments = {},
                      const std::vector<std::string>& environment = {});
    // Waits, bounded, for the program's end; its exit status as waitpid
    // gives it, or -1 when it had to be killed.
    int WaitForProgram();
    bool ProgramRunning() const { return program_ > 0; }
    pid_t ProgramId() const { return program_; }
    // Whether the program has not ended by itself (a crash included).
    bool ProgramAlive();

    Desktop Kind() const { return desktop_; }
    // Under a Wayland compositor (weston, sway), not on the X server.
    bool Wayland() const;
    // The window-system errors and warnings the program wrote.
    std::string ProgramErrors() const;

    // A window whose name matches the regular expression, showing now; empty
    // when none does.
    std::string FindWindow(const std::string& namePattern);
    // Waits, bounded, until a window whose name matches shows; throws when
    // none does, or at once when the program has ended, with what it said.
    std::string WaitForWindow(const std::string& namePattern);
    // Whether a window whose name matches shows now.
    bool WindowShows(const std::string& namePattern);
    std::string WindowName(const std::string& window);
    // The client area on the screen (inside any frame or decoration).
    WindowGeometry Geometry(const std::string& window);
    // The program's windows, the topmost first (with a window manager or
    // compositor only).
    std::vector<std::string> Stacking();
    // The program's window that has the keyboard, as the X server or the
    // compositor says (sway); empty where no window of the program has it,
    // or elsewhere.
    std::string KeyboardFocus();

    // Through the window manager or compositor, as its frame would: the
    // maximized state on or off, and the close button.
    void SetMaximizedByFrame(const std::string& window, bool maximized);
    void CloseByFrame(const std::string& window);
    // Whether the window manager or compositor has the window maximized.
    bool MaximizedByFrame(const std::string& window);

    void Key(const std::string& keys);
    void ClickAt(int x, int y);
    void MoveTo(int x, int y);
    // Whether the pointer reaches the program (sway has none).
    bool Points() const;
    void DoubleClickAt(int x, int y);
    // Moves the pointer where it covers none of the program's windows.
    void ParkPointer();
    void Type(const std::string& text);

    Screenshot Grab();

private:
    void Stop();

    Desktop desktop_;
    std::string runtimeFolder_; // the program's XDG_RUNTIME_DIR, and the desktop's
    std::string errorsFile_;
    std::unique_ptr<DisplayServer> server_;
    pid_t program_ = -1;
};
