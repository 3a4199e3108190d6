// SPDX-License-Identifier: MIT
#pragma once

// An X server of the test's own (Xvfb) with the window manager a desktop
// names on it, or none; xdotool for the keyboard and mouse, xwd for the
// screen, xprop, xwininfo and wmctrl for the windows.

#include "tests/desktop/DisplayServer.h"
#include "tests/desktop/Xvfb.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

class XDesktop : public DisplayServer {
public:
    // An X screen `serverWidth` wide, with the window manager of `desktop`
    // (none for the bare server).
    XDesktop(Desktop desktop, int serverWidth, int screenHeight, const std::string& runtimeFolder);
    ~XDesktop() override;

    bool Wayland() const override { return false; }
    const std::string& XDisplay() const override { return display_; }

    std::string FindWindow(const std::string& namePattern) override;
    std::string WindowName(const std::string& window) override;
    WindowGeometry Geometry(const std::string& window) override;
    std::vector<std::string> Stacking() override;
    std::string KeyboardFocus() override;

    void SetMaximizedByFrame(const std::string& window, bool maximized) override;
    bool MaximizedByFrame(const std::string& window) override;
    void CloseByFrame(const std::string& window) override;

    void Key(const std::string& keys) override;
    void MoveTo(int x, int y) override;
    void Click() override;
    void DoubleClick() override;
    void Type(const std::string& text) override;
    Screenshot Grab() override;

protected:
    std::vector<std::string> DisplayVariables() const override { return {"DISPLAY=" + display_}; }
    // A synchronised pointer move.
    void MovePointer(int x, int y);

private:
    void StartWindowManager(Desktop desktop);
    void Stop();
    std::string Root();
    // An X client's query, asked again when a window went away under it.
    CommandResult XQuery(const std::vector<std::string>& argv);

    std::unique_ptr<Xvfb> server_;
    std::string display_;
    pid_t windowManager_ = -1;
    bool endsWithItsDisplay_ = false;
};
