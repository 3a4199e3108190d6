// SPDX-License-Identifier: MIT
#include "tests/desktop/XSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process on the desktop: the test's environment without anything that
// would pick a display, with `display` (when not empty) and `added`
// ("NAME=value").
Launch OnDisplay(std::vector<std::string> argv, const std::string& display, const std::vector<std::string>& added = {})
{
    std::vector<std::string> variables;
    if (!display.empty())
        variables.push_back("DISPLAY=" + display);
    variables.insert(variables.end(), added.begin(), added.end());
    return Launch(std::move(argv),
                  Environment({"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}, variables));
}

pid_t StartOnDisplay(std::vector<std::string> argv, const std::string& display, const std::string& folder,
                     const std::vector<std::string>& extra, const std::string& errors)
{
    Launch launch = OnDisplay(std::move(argv), display, extra);
    launch.folder = folder;
    launch.errors = Stream::File(errors);
    return Spawn(launch);
}

CommandResult RunWith(const std::vector<std::string>& argv, const std::string& display,
                      const std::vector<std::string>& extra, const std::string& folder = {})
{
    Launch launch = OnDisplay(argv, display, extra);
    launch.folder = folder;
    return Run(launch);
}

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
// package in debian/control and debian/tests/control too.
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

std::string DesktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::BareX: return "BareX";
    case Desktop::Openbox: return "Openbox";
    case Desktop::Metacity: return "Metacity";
    case Desktop::I3: return "I3";
    case Desktop::Weston: return "Weston";
    case Desktop::Sway: return "Sway";
    }
    return "?";
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& display, const std::string& folder)
{
    return RunWith(argv, display, {}, folder);
}

XSession::XSession(Desktop desktop, int screenWidth, int screenHeight)
    : desktop_(desktop), screenWidth_(screenWidth), screenHeight_(screenHeight)
{
    // A desktop that fails to start leaves no server or process behind.
    try {
        Start();
    } catch (...) {
        Stop();
        throw;
    }
}

void XSession::Start()
{
    char folder[] = "/tmp/quenbarrow-e2e-XXXXXX";
    if (!mkdtemp(folder))
        throw std::runtime_error("mkdtemp");
    runtimeFolder_ = folder; // mode 700, as a runtime folder must be
    errorsFile_ = runtimeFolder_ + "/program-errors";
    // Weston takes the X pointer's moves as steps from where it last saw it,
    // and on a busy machine its pointer has been seen hundreds of pixels from
    // X's, where clicks miss; it takes X's position afresh when the pointer
    // enters its window. Its X screen reaches one column past the window,
    // for the pointer to leave it before each move.
    const int serverWidth = desktop_ == Desktop::Weston ? screenWidth_ + 1 : screenWidth_;
    server_ = std::make_unique<Xvfb>(std::to_string(serverWidth) + "x" + std::to_string(screenHeight_) + "x24");
    display_ = server_->Display();

    if (const WindowManager* manager = WindowManagerOf(desktop_)) {
        // Now and then a window manager cannot open a display that has just
        // come up: it ends, and is started again.
        std::vector<std::string> argv;
        for (std::string word : manager->command)
            argv.push_back(word.rfind("{folder}", 0) == 0 ? word.replace(0, 8, runtimeFolder_) : word);
        if (!manager->file.empty())
            std::ofstream(runtimeFolder_ + "/" + manager->file) << manager->text;
        bool announced = false;
        for (int attempt = 0; attempt < 3 && !announced; ++attempt) {
            desktopProcess_ = StartOnDisplay(argv, display_, {}, {"XDG_RUNTIME_DIR=" + runtimeFolder_}, "/dev/null");
            announced = PollUntil([&] {
                            return Root().find("_NET_SUPPORTING_WM_CHECK(WINDOW)") != std::string::npos
                                   || waitpid(desktopProcess_, nullptr, WNOHANG) == desktopProcess_;
                        })
                        && Root().find("_NET_SUPPORTING_WM_CHECK(WINDOW)") != std::string::npos;
            if (!announced && waitpid(desktopProcess_, nullptr, WNOHANG) == 0)
                ::Stop(desktopProcess_, SIGTERM);
            if (!announced)
                desktopProcess_ = -1;
        }
        if (!announced)
            throw std::runtime_error(argv[0] + " did not start");
    } else if (desktop_ == Desktop::Weston) {
        // No panel, no on-screen keyboard: the screen is the program's.
        std::ofstream(runtimeFolder_ + "/weston.ini") << "[core]\nidle-time=0\n[input-method]\npath=\n"
                                                         "[shell]\npanel-position=none\n";
        waylandSocket_ = "quenbarrow-" + std::to_string(server_->Number());
        desktopProcess_ = StartOnDisplay({"weston", "--config=" + runtimeFolder_ + "/weston.ini",
                                          "--backend=x11-backend.so", "--use-pixman", "--socket=" + waylandSocket_,
                                          "--width=" + std::to_string(screenWidth_),
                                          "--height=" + std::to_string(screenHeight_), "--idle-time=0", "--debug"},
                                         display_, {}, {"XDG_RUNTIME_DIR=" + runtimeFolder_}, "/dev/null");
        struct stat info;
        const std::string socket = runtimeFolder_ + "/" + waylandSocket_;
        if (!PollUntil([&] { return stat(socket.c_str(), &info) == 0; }) || !PollUntil([&] {
                return RunCommand({"xwininfo", "-root", "-children"}, display_).output.find("Weston Compositor")
                       != std::string::npos;
            }))
            throw std::runtime_error("weston did not start");
    } else if (desktop_ == Desktop::Sway) {
        StartSway();
    }
}

// Sway runs on its headless backend, with no input device but the virtual
// keyboard wtype makes, and renders with pixman. It refuses to run as root,
// so under root it runs as the unprivileged user nobody (by number, which
// needs no entry in the user database), in a runtime folder of its own that
// user owns; root reaches its socket all the same.
void XSession::StartSway()
{
    // Beside the program's runtime folder, which its user could not enter.
    char name[] = "/tmp/quenbarrow-sway-XXXXXX";
    if (!mkdtemp(name))
        throw std::runtime_error("mkdtemp");
    swayFolder_ = name;
    const std::string& folder = swayFolder_;
    std::ofstream(folder + "/config") << "output HEADLESS-1 mode " << screenWidth_ << "x" << screenHeight_
                                      << " position 0 0\nxwayland disable\n"
                                      // Lets a window that asks for the keyboard have it,
                                      // where sway's default marks it urgent.
                                      << "focus_on_window_activation focus\n";
    std::vector<std::string> argv{"sway", "--config", folder + "/config"};
    if (geteuid() == 0) {
        constexpr int Nobody = 65534;
        if (chown(folder.c_str(), Nobody, Nobody) != 0 || chown((folder + "/config").c_str(), Nobody, Nobody) != 0)
            throw std::runtime_error("chown " + folder);
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    }
    desktopProcess_ = StartOnDisplay(argv, {}, {},
                                     {"XDG_RUNTIME_DIR=" + folder, "HOME=" + folder, "WLR_BACKENDS=headless",
                                      "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
                                     "/dev/null");
    // Its display socket and its IPC socket, whatever numbers it chose.
    const bool started = PollUntil([&] {
        DIR* entries = opendir(folder.c_str());
        if (!entries)
            return false;
        while (const dirent* entry = readdir(entries)) {
            const std::string name = entry->d_name;
            if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                waylandSocket_ = folder + "/" + name;
            else if (name.rfind("sway-ipc.", 0) == 0)
                swayIpc_ = folder + "/" + name;
        }
        closedir(entries);
        return !waylandSocket_.empty() && !swayIpc_.empty()
               && RunCommand({"swaymsg", "-s", swayIpc_, "-t", "get_outputs"}).exitCode == 0;
    });
    if (!started)
        throw std::runtime_error("sway did not start");
}

void XSession::SwayCommand(const std::string& command) { RunCommand({"swaymsg", "-s", swayIpc_, command}); }

// The program's windows in sway's tree: their titles, and the surface
// within the tile or the floating frame sway draws round it.
std::vector<XSession::SceneWindow> XSession::SwayTree()
{
    const std::string text = RunCommand({"swaymsg", "-s", swayIpc_, "-t", "get_tree", "-r"}).output;
    std::vector<SceneWindow> windows;
    std::function<void(const QJsonObject&)> visit = [&](const QJsonObject& node) {
        if (node.value("pid").toInt() == program_ && program_ > 0) {
            const QJsonObject rect = node.value("rect").toObject(), surface = node.value("window_rect").toObject();
            const WindowGeometry frame{rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
                                       rect.value("height").toInt()};
            windows.push_back({std::to_string(node.value("id").toInt()),
                               node.value("name").toString().toStdString(),
                               frame,
                               {frame.x + surface.value("x").toInt(), frame.y + surface.value("y").toInt(),
                                surface.value("width").toInt(), surface.value("height").toInt()}});
        }
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue child : node.value(children).toArray())
                visit(child.toObject());
    };
    visit(QJsonDocument::fromJson(QByteArray::fromStdString(text)).object());
    return windows;
}

std::string XSession::Root() { return RunCommand({"xprop", "-root"}, display_).output; }

XSession::~XSession() { Stop(); }

void XSession::Stop()
{
    if (program_ > 0)
        ::Stop(program_, SIGKILL);
    const WindowManager* manager = WindowManagerOf(desktop_);
    const bool endsWithItsDisplay = manager && manager->endsWithItsDisplay;
    if (desktopProcess_ > 0 && !endsWithItsDisplay)
        ::Stop(desktopProcess_, SIGTERM);
    server_.reset();
    if (desktopProcess_ > 0 && endsWithItsDisplay) {
        if (!PollUntil([&] { return waitpid(desktopProcess_, nullptr, WNOHANG) == desktopProcess_; }, 10))
            ::Stop(desktopProcess_, SIGKILL);
    }
    RunCommand({"rm", "-rf", runtimeFolder_});
    if (!swayFolder_.empty())
        RunCommand({"rm", "-rf", swayFolder_});
}

void XSession::StartProgram(const std::string& folder, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment)
{
    // Another build of the program may be named for measurements.
    const char* other = std::getenv("QUENBARROW_PROGRAM_UNDER_TEST");
    std::vector<std::string> argv{other && *other ? other : QUENBARROW_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables{"XDG_RUNTIME_DIR=" + runtimeFolder_};
    if (Wayland())
        variables.push_back("WAYLAND_DISPLAY=" + waylandSocket_);
    variables.insert(variables.end(), environment.begin(), environment.end());
    program_ = StartOnDisplay(argv, Wayland() ? std::string() : display_, folder, variables, errorsFile_);
}

bool XSession::ProgramAlive()
{
    int status = 0;
    return program_ > 0 && waitpid(program_, &status, WNOHANG) == 0;
}

std::string XSession::ProgramErrors() const { return FileText(errorsFile_); }

int XSession::WaitForProgram()
{
    int status = -1;
    if (!PollUntil([&] { return waitpid(program_, &status, WNOHANG) == program_; }, 60)) {
        ::Stop(program_, SIGKILL);
        status = -1;
    }
    program_ = -1;
    return status;
}

void XSession::ParkPointer()
{
    // Weston draws the pointer into its screen. At the top right corner it
    // covers at most a title bar. An X server leaves it out of screenshots.
    if (desktop_ == Desktop::Weston)
        MoveTo(screenWidth_ - 1, 0);
}

std::vector<XSession::SceneWindow> XSession::Scene()
{
    if (desktop_ == Desktop::Sway)
        return SwayTree();
    // View N (role xdg_toplevel, PID P, surface ID S, top-level window 'T' of quenbarrow, 0x..):
    //     position: (x1, y1) -> (x2, y2)
    //     [opaque: (a1, b1) -> (a2, b2)]
    const std::string text = RunWith({"weston-debug", "scene-graph"}, {},
                                     {"XDG_RUNTIME_DIR=" + runtimeFolder_, "WAYLAND_DISPLAY=" + waylandSocket_})
                                 .output;
    static const std::regex view("surface ID ([0-9]+), top-level window '(.*)' of quenbarrow");
    static const std::regex box("\\(([-0-9]+), ([-0-9]+)\\) -> \\(([-0-9]+), ([-0-9]+)\\)");
    std::vector<SceneWindow> windows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, view)) {
            windows.push_back({"surface-" + match[1].str(), match[2].str(), {}, {}});
            continue;
        }
        if (windows.empty() || !std::regex_search(line, match, box))
            continue;
        const WindowGeometry geometry{std::stoi(match[1]), std::stoi(match[2]),
                                      std::stoi(match[3]) - std::stoi(match[1]),
                                      std::stoi(match[4]) - std::stoi(match[2])};
        if (line.find("position:") != std::string::npos)
            windows.back().frame = geometry;
        else if (line.find("opaque:") != std::string::npos)
            windows.back().client = geometry;
    }
    // A window weston has not (yet) called opaque: inside Qt's decoration, a
    // 3-pixel border round the sides and bottom and a 30-pixel title bar,
    // whose buttons lie 17, 40 and 63 pixels left of the right edge.
    for (SceneWindow& window : windows)
        if (window.client.width == 0 && window.frame.width > 0)
            window.client = {window.frame.x + 3, window.frame.y + 30, window.frame.width - 6, window.frame.height - 33};
    return windows;
}

XSession::SceneWindow XSession::SceneEntry(const std::string& window)
{
    for (const SceneWindow& entry : Scene())
        if (entry.id == window)
            return entry;
    return {};
}

std::string XSession::FindWindow(const std::string& namePattern)
{
    if (Wayland()) {
        const std::regex pattern(namePattern);
        for (const SceneWindow& entry : Scene())
            if (std::regex_search(entry.title, pattern))
                return entry.id;
        return {};
    }
    const std::string found = XQuery({"xdotool", "search", "--onlyvisible", "--name", namePattern}).output;
    return found.substr(0, found.find('\n'));
}

bool XSession::WindowShows(const std::string& namePattern) { return !FindWindow(namePattern).empty(); }

std::string XSession::WaitForWindow(const std::string& namePattern)
{
    std::string found;
    PollUntil([&] { return !(found = FindWindow(namePattern)).empty(); }, 120);
    if (found.empty())
        throw std::runtime_error("no window named " + namePattern);
    return found;
}

// A window that goes away while an X client walks the tree or reads it
// fails the client's request (BadWindow, BadMatch), and the client ends
// with the error: it is asked again. A window that stays gone gives the
// empty answer.
CommandResult XSession::XQuery(const std::vector<std::string>& argv)
{
    CommandResult result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = RunWith(argv, display_, {});
        if (result.errors.find("X Error") == std::string::npos)
            break;
    }
    return result;
}

std::string XSession::WindowName(const std::string& window)
{
    if (Wayland())
        return SceneEntry(window).title;
    return Trimmed(XQuery({"xdotool", "getwindowname", window}).output);
}

WindowGeometry XSession::Geometry(const std::string& window)
{
    if (Wayland())
        return SceneEntry(window).client;
    const std::string text = XQuery({"xwininfo", "-id", window}).output;
    return {Field(text, "Absolute upper-left X:"), Field(text, "Absolute upper-left Y:"), Field(text, "Width:"),
            Field(text, "Height:")};
}

std::vector<std::string> XSession::Stacking()
{
    std::vector<std::string> windows;
    if (Wayland()) {
        for (const SceneWindow& entry : Scene())
            windows.push_back(entry.id);
        return windows;
    }
    // _NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x.., 0x.. (bottom first)
    const std::string text = XQuery({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).output;
    static const std::regex id("0x[0-9a-f]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
        windows.insert(windows.begin(), std::to_string(std::stoul(it->str(), nullptr, 16)));
    return windows;
}

void XSession::SetMaximizedByFrame(const std::string& window, bool maximized)
{
    if (desktop_ == Desktop::Weston) {
        // The maximize button of Qt's decoration, second from the right.
        if (MaximizedByFrame(window) != maximized) {
            const WindowGeometry client = SceneEntry(window).client;
            ClickAt(client.x + client.width + 3 - 40, client.y - 16);
        }
        return;
    }
    RunCommand({"wmctrl", "-i", "-r", window, "-b",
                std::string(maximized ? "add" : "remove") + ",maximized_vert,maximized_horz"},
               display_);
}

bool XSession::MaximizedByFrame(const std::string& window)
{
    if (desktop_ == Desktop::Sway)
        return false; // it has no maximized state: a tile, a floating window or full screen
    if (desktop_ == Desktop::Weston) {
        // The whole screen but for Qt's decoration.
        const WindowGeometry client = SceneEntry(window).client;
        return client.width == screenWidth_ - 6 && client.height == screenHeight_ - 33;
    }
    return RunCommand({"xprop", "-id", window, "_NET_WM_STATE"}, display_).output.find("MAXIMIZED_HORZ")
           != std::string::npos;
}

void XSession::CloseByFrame(const std::string& window)
{
    if (desktop_ == Desktop::Sway) {
        SwayCommand("[con_id=" + window + "] kill");
        return;
    }
    if (desktop_ == Desktop::Weston) {
        // The close button of Qt's decoration, at the right end.
        const WindowGeometry client = SceneEntry(window).client;
        ClickAt(client.x + client.width + 3 - 17, client.y - 16);
        return;
    }
    RunCommand({"wmctrl", "-i", "-c", window}, display_);
}

void XSession::Key(const std::string& keys)
{
    if (desktop_ != Desktop::Sway) {
        RunCommand({"xdotool", "key", keys}, display_);
        return;
    }
    // xdotool's "ctrl+shift+Tab" as wtype's modifiers held round the key.
    // Each wtype is a new keyboard, which the program takes in first.
    std::vector<std::string> argv{"wtype", "-s", "200"}, modifiers;
    std::string rest = keys;
    for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        modifiers.push_back(rest.substr(0, plus));
        rest = rest.substr(plus + 1);
    }
    for (const std::string& modifier : modifiers)
        argv.insert(argv.end(), {"-M", modifier});
    argv.insert(argv.end(), {"-k", rest});
    for (const std::string& modifier : modifiers)
        argv.insert(argv.end(), {"-m", modifier});
    RunWith(argv, {}, {"XDG_RUNTIME_DIR=" + runtimeFolder_, "WAYLAND_DISPLAY=" + waylandSocket_});
}

void XSession::MoveTo(int x, int y)
{
    if (desktop_ == Desktop::Sway) {
        SwayCommand("seat - cursor set " + std::to_string(x) + " " + std::to_string(y));
        return;
    }
    const auto move = [&](int toX, int toY) {
        RunCommand({"xdotool", "mousemove", "--sync", std::to_string(toX), std::to_string(toY)}, display_);
    };
    if (desktop_ == Desktop::Weston) {
        // Out of weston's window, then in where it is wanted (see Start).
        move(screenWidth_, y);
        move(x, y);
        return;
    }
    // xdotool's synchronised move waits, some 15 s, for a motion that never
    // comes when the pointer is there already.
    const std::string at = RunCommand({"xdotool", "getmouselocation", "--shell"}, display_).output;
    if (Field(at, "X=") != x || Field(at, "Y=") != y)
        move(x, y);
}

void XSession::ClickAt(int x, int y)
{
    MoveTo(x, y);
    if (desktop_ == Desktop::Sway) {
        SwayCommand("seat - cursor press button1");
        SwayCommand("seat - cursor release button1");
        return;
    }
    RunCommand({"xdotool", "click", "1"}, display_);
}

void XSession::DoubleClickAt(int x, int y)
{
    MoveTo(x, y);
    // Both clicks from one command, so that however slowly the machine
    // starts commands they come within the double-click time.
    RunCommand({"xdotool", "click", "--repeat", "2", "--delay", "50", "1"}, display_);
}

void XSession::Type(const std::string& text)
{
    if (desktop_ == Desktop::Sway)
        RunWith({"wtype", "-s", "200", text}, {},
                {"XDG_RUNTIME_DIR=" + runtimeFolder_, "WAYLAND_DISPLAY=" + waylandSocket_});
    else
        RunCommand({"xdotool", "type", text}, display_);
}

// Sway's screen as grim gives it: a binary PPM (P6, 8 bits a colour).
Screenshot SwayScreen(const std::string& ppm)
{
    std::istringstream header(ppm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    const std::size_t data = static_cast<std::size_t>(header.tellg()) + 1;
    if (magic != "P6" || maximum != 255 || ppm.size() < data + std::size_t(width) * height * 3)
        throw std::runtime_error("grim gave no picture");
    Screenshot shot{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + data);
    for (std::uint32_t& pixel : shot.pixels) {
        pixel = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        p += 3;
    }
    return shot;
}

Screenshot XSession::Grab()
{
    if (desktop_ == Desktop::Sway)
        return SwayScreen(RunWith({"grim", "-t", "ppm", "-"}, {},
                                  {"XDG_RUNTIME_DIR=" + runtimeFolder_, "WAYLAND_DISPLAY=" + waylandSocket_})
                              .output);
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
