// SPDX-License-Identifier: MIT
#pragma once

// What each kind of display server does its own way for a desktop session:
// where the program connects, how its windows are found and measured, how
// the frame is used, how keys, clicks and text reach the program, and how
// the screen is read. One implementation a kind: an X server with a window
// manager from a table (XDesktop), weston on that X server (WestonDesktop),
// and sway on its headless backend (SwayDesktop). Inside tests/desktop only.

#include "tests/desktop/DesktopSession.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A process on the desktop: the test's environment without anything that
// would pick a display, with `display` (when not empty) and `added`
// ("NAME=value").
Launch OnDisplay(std::vector<std::string> argv, const std::string& display, const std::vector<std::string>& added = {});
// Started on the desktop in `folder`, its error output into the file
// `errors`.
pid_t StartOnDisplay(std::vector<std::string> argv, const std::string& display, const std::string& folder,
                     const std::vector<std::string>& added, const std::string& errors);
CommandResult RunWith(const std::vector<std::string>& argv, const std::string& display,
                      const std::vector<std::string>& added, const std::string& folder = {});

class DisplayServer {
public:
    // Its clients' runtime folder is `runtimeFolder`.
    explicit DisplayServer(std::string runtimeFolder) : runtimeFolder_(std::move(runtimeFolder)) { }
    virtual ~DisplayServer() = default;

    // What takes a client, the program among them, to this display
    // ("NAME=value"): the runtime folder and the display's own variables.
    std::vector<std::string> ClientEnvironment() const;
    virtual bool Wayland() const = 0;
    // The X display; empty where there is none.
    virtual const std::string& XDisplay() const = 0;
    // The program the windows asked for belong to.
    void SetProgram(pid_t program) { program_ = program; }

    // By default from the compositor's list of the program's windows.
    virtual std::string FindWindow(const std::string& namePattern);
    virtual std::string WindowName(const std::string& window);
    virtual WindowGeometry Geometry(const std::string& window);
    virtual std::vector<std::string> Stacking();
    // The program's window that has the keyboard; empty where none has it
    // or the display server does not say.
    virtual std::string KeyboardFocus() { return {}; }

    virtual void SetMaximizedByFrame(const std::string& window, bool maximized) = 0;
    virtual bool MaximizedByFrame(const std::string& window) = 0;
    virtual void CloseByFrame(const std::string& window) = 0;

    virtual void Key(const std::string& keys) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // The first button, where the pointer is.
    virtual void Click() = 0;
    virtual void DoubleClick() = 0;
    virtual bool Points() const { return true; }
    virtual void ParkPointer() { }
    virtual void Type(const std::string& text) = 0;
    virtual Screenshot Grab() = 0;

protected:
    struct SceneWindow {
        std::string id, title;
        WindowGeometry client;
    };
    // The variables that name this display ("NAME=value").
    virtual std::vector<std::string> DisplayVariables() const = 0;
    // A compositor's windows of the program, the topmost first.
    virtual std::vector<SceneWindow> Scene() { return {}; }
    SceneWindow SceneEntry(const std::string& window);

    const std::string runtimeFolder_;
    pid_t program_ = -1;
};

// Each starts its display server with a screen of the size given; the
// program's runtime folder is `runtimeFolder`, where the desktop keeps its
// own files too. A server that fails to start leaves no process behind.
std::unique_ptr<DisplayServer> StartX(Desktop desktop, int screenWidth, int screenHeight,
                                      const std::string& runtimeFolder);
std::unique_ptr<DisplayServer> StartWeston(int screenWidth, int screenHeight, const std::string& runtimeFolder);
std::unique_ptr<DisplayServer> StartSway(int screenWidth, int screenHeight, const std::string& runtimeFolder,
                                         const DesktopOptions& options = {});
