// SPDX-License-Identifier: MIT
#include "tests/desktop/XDesktop.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>

namespace {

std::uint32_t BigEndian(const std::string& data, std::size_t offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The number after `key` in an X tool's report, -1 when missing.
int Field(const std::string& text, const std::string& key)
{
    const std::size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size()));
}

// The X window managers, a row each: the command that starts one on the
// test's display ("{folder}" standing for the session's runtime folder), a
// file it needs there first, and whether it must be left to end by itself
// once its display goes. Each is ready once it announces itself on the root
// window (_NET_SUPPORTING_WM_CHECK). A window manager added here needs its
// name in Desktop and its row in Desktops() (DesktopSession.cpp), and its
// package in debian/tests/control.
struct WindowManager {
    Desktop desktop;
    std::vector<std::string> command;
    std::string file, text;
    bool endsWithItsDisplay = false;
};

const WindowManager WindowManagers[] = {
    {Desktop::Openbox, {"openbox", "--sm-disable"}, {}, {}},
    // On a session bus of its own; dbus-run-session ends the bus once
    // metacity has ended, which it does when its display goes away, and a
    // signal would leave the bus behind.
    {Desktop::Metacity, {"dbus-run-session", "--", "metacity", "--sm-disable"}, {}, {}, true},
    // Without a configuration it starts its wizard (and no bar).
    {Desktop::I3, {"i3", "-c", "{folder}/i3.config"}, "i3.config", "# i3 config file (v4)\nfont pango:DejaVu Sans 8\n"},
};

const WindowManager* WindowManagerOf(Desktop desktop)
{
    for (const WindowManager& manager : WindowManagers)
        if (manager.desktop == desktop)
            return &manager;
    return nullptr;
}

} // namespace

std::unique_ptr<DisplayServer> StartX(Desktop desktop, int screenWidth, int screenHeight,
                                      const std::string& runtimeFolder)
{
    return std::make_unique<XDesktop>(desktop, screenWidth, screenHeight, runtimeFolder);
}

XDesktop::XDesktop(Desktop desktop, int serverWidth, int screenHeight, const std::string& runtimeFolder)
    : DisplayServer(runtimeFolder),
      server_(std::make_unique<Xvfb>(std::to_string(serverWidth) + "x" + std::to_string(screenHeight) + "x24")),
      display_(server_->Display())
{
    try {
        StartWindowManager(desktop);
    } catch (...) {
        Stop();
        throw;
    }
}

void XDesktop::StartWindowManager(Desktop desktop)
{
    const WindowManager* manager = WindowManagerOf(desktop);
    if (!manager)
        return;
    endsWithItsDisplay_ = manager->endsWithItsDisplay;
    std::vector<std::string> argv;
    for (std::string word : manager->command)
        argv.push_back(word.rfind("{folder}", 0) == 0 ? word.replace(0, 8, runtimeFolder_) : word);
    if (!manager->file.empty())
        std::ofstream(runtimeFolder_ + "/" + manager->file) << manager->text;
    // Now and then a window manager cannot open a display that has just come
    // up: it ends, and is started again.
    const auto announced = [&] { return Root().find("_NET_SUPPORTING_WM_CHECK(WINDOW)") != std::string::npos; };
    for (int attempt = 0; attempt < 3; ++attempt) {
        windowManager_ = StartOnDisplay(argv, {}, {}, ClientEnvironment(), "/dev/null");
        PollUntil([&] { return announced() || waitpid(windowManager_, nullptr, WNOHANG) == windowManager_; });
        if (announced())
            return;
        if (waitpid(windowManager_, nullptr, WNOHANG) == 0)
            ::Stop(windowManager_, SIGTERM);
        windowManager_ = -1;
    }
    throw std::runtime_error(argv[0] + " did not start");
}

XDesktop::~XDesktop() { Stop(); }

void XDesktop::Stop()
{
    if (windowManager_ > 0 && !endsWithItsDisplay_)
        ::Stop(windowManager_, SIGTERM);
    server_.reset();
    if (windowManager_ > 0 && endsWithItsDisplay_) {
        if (!PollUntil([&] { return waitpid(windowManager_, nullptr, WNOHANG) == windowManager_; }, 10))
            ::Stop(windowManager_, SIGKILL);
    }
    windowManager_ = -1;
}

std::string XDesktop::Root() { return RunCommand({"xprop", "-root"}, display_).output; }

// A window that goes away while an X client walks the tree or reads it
// fails the client's request (BadWindow, BadMatch), and the client ends
// with the error: it is asked again. A window that stays gone gives the
// empty answer.
CommandResult XDesktop::XQuery(const std::vector<std::string>& argv)
{
    CommandResult result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = RunWith(argv, display_, {});
        if (result.errors.find("X Error") == std::string::npos)
            break;
    }
    return result;
}

std::string XDesktop::FindWindow(const std::string& namePattern)
{
    const std::string found = XQuery({"xdotool", "search", "--onlyvisible", "--name", namePattern}).output;
    return found.substr(0, found.find('\n'));
}

std::string XDesktop::WindowName(const std::string& window)
{
    return Trimmed(XQuery({"xdotool", "getwindowname", window}).output);
}

WindowGeometry XDesktop::Geometry(const std::string& window)
{
    const std::string text = XQuery({"xwininfo", "-id", window}).output;
    return {Field(text, "Absolute upper-left X:"), Field(text, "Absolute upper-left Y:"), Field(text, "Width:"),
            Field(text, "Height:")};
}

std::vector<std::string> XDesktop::Stacking()
{
    // _NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x.., 0x.. (bottom first)
    const std::string text = XQuery({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).output;
    static const std::regex id("0x[0-9a-f]+");
    std::vector<std::string> windows;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
        windows.insert(windows.begin(), std::to_string(std::stoul(it->str(), nullptr, 16)));
    return windows;
}

std::string XDesktop::KeyboardFocus()
{
    // The window X gives the keys, when the program's by its _NET_WM_PID.
    const std::string focus = Trimmed(XQuery({"xdotool", "getwindowfocus"}).output);
    if (program_ <= 0 || focus.empty())
        return {};
    const std::string owner = XQuery({"xdotool", "getwindowpid", focus}).output;
    return std::atoi(owner.c_str()) == program_ ? focus : std::string();
}

void XDesktop::SetMaximizedByFrame(const std::string& window, bool maximized)
{
    RunCommand({"wmctrl", "-i", "-r", window, "-b",
                std::string(maximized ? "add" : "remove") + ",maximized_vert,maximized_horz"},
               display_);
}

bool XDesktop::MaximizedByFrame(const std::string& window)
{
    return RunCommand({"xprop", "-id", window, "_NET_WM_STATE"}, display_).output.find("MAXIMIZED_HORZ")
           != std::string::npos;
}

void XDesktop::CloseByFrame(const std::string& window) { RunCommand({"wmctrl", "-i", "-c", window}, display_); }

void XDesktop::Key(const std::string& keys) { RunCommand({"xdotool", "key", keys}, display_); }

void XDesktop::MovePointer(int x, int y)
{
    RunCommand({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}, display_);
}

void XDesktop::MoveTo(int x, int y)
{
    // xdotool's synchronised move waits, some 15 s, for a motion that never
    // comes when the pointer is there already.
    const std::string at = RunCommand({"xdotool", "getmouselocation", "--shell"}, display_).output;
    if (Field(at, "X=") != x || Field(at, "Y=") != y)
        MovePointer(x, y);
}

void XDesktop::Click() { RunCommand({"xdotool", "click", "1"}, display_); }

void XDesktop::DoubleClick()
{
    // Both clicks from one command, so that however slowly the machine
    // starts commands they come within the double-click time.
    RunCommand({"xdotool", "click", "--repeat", "2", "--delay", "50", "1"}, display_);
}

void XDesktop::Type(const std::string& text) { RunCommand({"xdotool", "type", text}, display_); }

Screenshot XDesktop::Grab()
{
    // xwd reads a screen with windows of several visuals window by window; a
    // window that goes away meanwhile fails its read (BadMatch). Read again.
    std::string xwd;
    for (int attempt = 0; attempt < 5 && xwd.size() < 100; ++attempt) {
        const CommandResult read = RunCommand({"xwd", "-root", "-silent"}, display_);
        xwd = read.exitCode == 0 ? read.output : std::string();
    }
    if (xwd.size() < 100)
        throw std::runtime_error("xwd gave no picture");
    const std::uint32_t headerSize = BigEndian(xwd, 0);
    const std::uint32_t width = BigEndian(xwd, 16);
    const std::uint32_t height = BigEndian(xwd, 20);
    const std::uint32_t byteOrder = BigEndian(xwd, 28);
    const std::uint32_t bytesPerPixel = BigEndian(xwd, 44) / 8;
    const std::uint32_t bytesPerLine = BigEndian(xwd, 48);
    const std::uint32_t colours = BigEndian(xwd, 76);
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        throw std::runtime_error("xwd: expected 24 or 32 bits per pixel");
    const std::size_t data = headerSize + colours * 12u;
    Screenshot shot;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(xwd.data() + data + y * bytesPerLine
                                                                   + x * bytesPerPixel);
            // Red, green and blue, least significant byte first or last.
            const std::uint32_t pixel = byteOrder == 0
                                            ? (std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0])
                                            : (std::uint32_t(p[bytesPerPixel - 3]) << 16
                                               | std::uint32_t(p[bytesPerPixel - 2]) << 8 | p[bytesPerPixel - 1]);
            shot.pixels[static_cast<std::size_t>(y) * width + x] = pixel;
        }
    return shot;
}
