// SPDX-License-Identifier: MIT
// Weston on the test's X server (its X11 backend), drawing its screen into an
// X window: the keys, clicks and screenshots of the X server reach it, and
// its debug scene graph tells its windows, their titles, places and
// stacking. The program runs on Qt's wayland plugin, inside Qt's own
// decoration.

#include "tests/desktop/Weston.h"
#include "tests/desktop/XDesktop.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

class WestonDesktop : public XDesktop {
public:
    WestonDesktop(int screenWidth, int screenHeight, const std::string& runtimeFolder);

    bool Wayland() const override { return true; }

    // The program's windows are weston's, not the X server's: the scene
    // graph's.
    std::string FindWindow(const std::string& namePattern) override { return DisplayServer::FindWindow(namePattern); }
    std::string WindowName(const std::string& window) override { return DisplayServer::WindowName(window); }
    WindowGeometry Geometry(const std::string& window) override { return DisplayServer::Geometry(window); }
    std::vector<std::string> Stacking() override { return DisplayServer::Stacking(); }

    void SetMaximizedByFrame(const std::string& window, bool maximized) override;
    bool MaximizedByFrame(const std::string& window) override;
    void CloseByFrame(const std::string& window) override;

    void MoveTo(int x, int y) override;
    void ParkPointer() override;

private:
    std::vector<std::string> DisplayVariables() const override { return {"WAYLAND_DISPLAY=" + weston_.Socket()}; }
    std::vector<SceneWindow> Scene() override;
    void ClickAt(int x, int y)
    {
        MoveTo(x, y);
        Click();
    }

    int screenWidth_, screenHeight_;
    Weston weston_;
};

// Weston takes the X pointer's moves as steps from where it last saw it, and
// on a busy machine its pointer has been seen hundreds of pixels from X's,
// where clicks miss; it takes X's position afresh when the pointer enters its
// window. Its X screen reaches one column past the window, for the pointer
// to leave it before each move (MoveTo).
WestonDesktop::WestonDesktop(int screenWidth, int screenHeight, const std::string& runtimeFolder)
    : XDesktop(Desktop::BareX, screenWidth + 1, screenHeight, runtimeFolder), screenWidth_(screenWidth),
      screenHeight_(screenHeight), weston_(screenWidth, screenHeight, runtimeFolder, XDisplay())
{
    if (!PollUntil([&] {
            return RunCommand({"xwininfo", "-root", "-children"}, XDisplay()).output.find("Weston Compositor")
                   != std::string::npos;
        }))
        throw std::runtime_error("weston did not start");
}

std::vector<DisplayServer::SceneWindow> WestonDesktop::Scene()
{
    // View N (role xdg_toplevel, PID P, surface ID S, top-level window 'T' of APP_ID, 0x..):
    //     position: (x1, y1) -> (x2, y2)
    //     [opaque: (a1, b1) -> (a2, b2)]
    // where the program's APP_ID is its menu entry's id.
    const std::string text = weston_.SceneGraph();
    static const std::regex view("surface ID ([0-9]+), top-level window '(.*)' of org\\.quenbarrow\\.quenbarrow,");
    static const std::regex box("\\(([-0-9]+), ([-0-9]+)\\) -> \\(([-0-9]+), ([-0-9]+)\\)");
    struct Entry {
        SceneWindow window;
        WindowGeometry frame;
    };
    std::vector<Entry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, view)) {
            entries.push_back({{"surface-" + match[1].str(), match[2].str(), {}}, {}});
            continue;
        }
        if (entries.empty() || !std::regex_search(line, match, box))
            continue;
        const WindowGeometry geometry{std::stoi(match[1]), std::stoi(match[2]),
                                      std::stoi(match[3]) - std::stoi(match[1]),
                                      std::stoi(match[4]) - std::stoi(match[2])};
        if (line.find("position:") != std::string::npos)
            entries.back().frame = geometry;
        else if (line.find("opaque:") != std::string::npos)
            entries.back().window.client = geometry;
    }
    // A window weston has not (yet) called opaque: inside Qt's decoration, a
    // 3-pixel border round the sides and bottom and a 30-pixel title bar,
    // whose buttons lie 17, 40 and 63 pixels left of the right edge.
    std::vector<SceneWindow> windows;
    for (Entry& entry : entries) {
        const WindowGeometry& frame = entry.frame;
        if (entry.window.client.width == 0 && frame.width > 0)
            entry.window.client = {frame.x + 3, frame.y + 30, frame.width - 6, frame.height - 33};
        windows.push_back(entry.window);
    }
    return windows;
}

void WestonDesktop::SetMaximizedByFrame(const std::string& window, bool maximized)
{
    // The maximize button of Qt's decoration, second from the right.
    if (MaximizedByFrame(window) != maximized) {
        const WindowGeometry client = SceneEntry(window).client;
        ClickAt(client.x + client.width + 3 - 40, client.y - 16);
    }
}

bool WestonDesktop::MaximizedByFrame(const std::string& window)
{
    // The whole screen but for Qt's decoration.
    const WindowGeometry client = SceneEntry(window).client;
    return client.width == screenWidth_ - 6 && client.height == screenHeight_ - 33;
}

void WestonDesktop::CloseByFrame(const std::string& window)
{
    // The close button of Qt's decoration, at the right end.
    const WindowGeometry client = SceneEntry(window).client;
    ClickAt(client.x + client.width + 3 - 17, client.y - 16);
}

void WestonDesktop::MoveTo(int x, int y)
{
    // Out of weston's window, then in where it is wanted, which is always on
    // weston's screen: X would stop a point past it in the spare column, and
    // a press there, released inside weston's window, leaves weston's
    // pointer focus stuck on one surface, so that every later click is lost.
    x = std::clamp(x, 0, screenWidth_ - 1);
    y = std::clamp(y, 0, screenHeight_ - 1);
    MovePointer(screenWidth_, y);
    MovePointer(x, y);
}

void WestonDesktop::ParkPointer()
{
    // Weston draws the pointer into its screen. At the top right corner it
    // covers at most a title bar.
    MoveTo(screenWidth_ - 1, 0);
}

} // namespace

std::unique_ptr<DisplayServer> StartWeston(int screenWidth, int screenHeight, const std::string& runtimeFolder)
{
    return std::make_unique<WestonDesktop>(screenWidth, screenHeight, runtimeFolder);
}
