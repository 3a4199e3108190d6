// SPDX-License-Identifier: MIT
// Sway on its headless backend: its IPC (swaymsg) tells its tree of windows
// and moves and clicks its pointer, wtype types as a virtual keyboard, and
// grim reads its screen. The program runs on Qt's wayland plugin.

#include "tests/desktop/DisplayServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

class SwayDesktop : public DisplayServer {
public:
    SwayDesktop(int screenWidth, int screenHeight, const std::string& runtimeFolder, const DesktopOptions& options);
    ~SwayDesktop() override;

    bool Wayland() const override { return true; }
    const std::string& XDisplay() const override { return noDisplay_; }

    void SetMaximizedByFrame(const std::string&, bool) override { }
    // It has no maximized state: a tile, a floating window or full screen.
    bool MaximizedByFrame(const std::string&) override { return false; }
    void CloseByFrame(const std::string& window) override { Command("[con_id=" + window + "] kill"); }

    void Key(const std::string& keys) override;
    void MoveTo(int x, int y) override { Command("seat - cursor set " + std::to_string(x) + " " + std::to_string(y)); }
    void Click() override
    {
        Command("seat - cursor press button1");
        Command("seat - cursor release button1");
    }
    void DoubleClick() override
    {
        Click();
        Click();
    }
    // Its pointer does not reach the program.
    bool Points() const override { return false; }
    void Type(const std::string& text) override { Wtype({text}); }
    Screenshot Grab() override;
    std::string KeyboardFocus() override;

private:
    std::vector<std::string> DisplayVariables() const override { return {"WAYLAND_DISPLAY=" + socket_}; }
    std::vector<SceneWindow> Scene() override;
    void Command(const std::string& command) { RunCommand({"swaymsg", "-s", ipc_, command}); }
    void Wtype(const std::vector<std::string>& arguments);
    void Stop();

    std::string folder_, socket_, ipc_;
    const std::string noDisplay_;
    double scale_ = 1.0;
    pid_t sway_ = -1;
};

// Sway has no input device but the virtual keyboard wtype makes, and renders
// with pixman. It refuses to run as root, so under root it runs as the
// unprivileged user nobody (by number, which needs no entry in the user
// database), in a runtime folder of its own that user owns; root reaches its
// socket all the same.
SwayDesktop::SwayDesktop(int screenWidth, int screenHeight, const std::string& runtimeFolder,
                         const DesktopOptions& options)
    : DisplayServer(runtimeFolder), scale_(options.scale)
{
    // Beside the program's runtime folder, which its user could not enter.
    char name[] = "/tmp/quenbarrow-sway-XXXXXX";
    if (!mkdtemp(name))
        throw std::runtime_error("mkdtemp");
    folder_ = name;
    try {
        std::ofstream config(folder_ + "/config");
        config << "output HEADLESS-1 mode " << screenWidth << "x" << screenHeight << " position 0 0 scale "
               << options.scale << "\nxwayland disable\n";
        // Lets a window that asks for the keyboard have it, where sway's
        // default marks it urgent.
        if (options.activationFocuses)
            config << "focus_on_window_activation focus\n";
        if (options.floating)
            config << "for_window [app_id=\".*\"] floating enable\n";
        config.close();
        std::vector<std::string> argv{"sway", "--config", folder_ + "/config"};
        if (geteuid() == 0) {
            constexpr int Nobody = 65534;
            if (chown(folder_.c_str(), Nobody, Nobody) != 0
                || chown((folder_ + "/config").c_str(), Nobody, Nobody) != 0)
                throw std::runtime_error("chown " + folder_);
            argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
        }
        sway_ = StartOnDisplay(argv, {}, {},
                               {"XDG_RUNTIME_DIR=" + folder_, "HOME=" + folder_, "WLR_BACKENDS=headless",
                                "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
                               "/dev/null");
        // Its display socket and its IPC socket, whatever numbers it chose.
        const bool started = PollUntil([&] {
            DIR* entries = opendir(folder_.c_str());
            if (!entries)
                return false;
            while (const dirent* entry = readdir(entries)) {
                const std::string file = entry->d_name;
                if (file.rfind("wayland-", 0) == 0 && file.find(".lock") == std::string::npos)
                    socket_ = folder_ + "/" + file;
                else if (file.rfind("sway-ipc.", 0) == 0)
                    ipc_ = folder_ + "/" + file;
            }
            closedir(entries);
            return !socket_.empty() && !ipc_.empty()
                   && RunCommand({"swaymsg", "-s", ipc_, "-t", "get_outputs"}).exitCode == 0;
        });
        if (!started)
            throw std::runtime_error("sway did not start");
    } catch (...) {
        Stop();
        throw;
    }
}

SwayDesktop::~SwayDesktop() { Stop(); }

void SwayDesktop::Stop()
{
    if (sway_ > 0)
        ::Stop(sway_, SIGTERM);
    sway_ = -1;
    RunCommand({"rm", "-rf", folder_});
}

// The program's windows in sway's tree: their titles, and the surface
// within the tile or the floating frame sway draws round it.
std::vector<DisplayServer::SceneWindow> SwayDesktop::Scene()
{
    const std::string text = RunCommand({"swaymsg", "-s", ipc_, "-t", "get_tree", "-r"}).output;
    std::vector<SceneWindow> windows;
    std::function<void(const QJsonObject&)> visit = [&](const QJsonObject& node) {
        if (node.value("pid").toInt() == program_ && program_ > 0) {
            const QJsonObject rect = node.value("rect").toObject(), surface = node.value("window_rect").toObject();
            // Sway's tree is in layout pixels; its screen shows a window at
            // its layout place and size times the scale, to whole pixels.
            const double x = rect.value("x").toInt() + surface.value("x").toInt();
            const double y = rect.value("y").toInt() + surface.value("y").toInt();
            const int left = qRound(x * scale_), top = qRound(y * scale_);
            windows.push_back({std::to_string(node.value("id").toInt()),
                               node.value("name").toString().toStdString(),
                               {left, top, qRound((x + surface.value("width").toInt()) * scale_) - left,
                                qRound((y + surface.value("height").toInt()) * scale_) - top}});
        }
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue child : node.value(children).toArray())
                visit(child.toObject());
    };
    visit(QJsonDocument::fromJson(QByteArray::fromStdString(text)).object());
    return windows;
}

std::string SwayDesktop::KeyboardFocus()
{
    const std::string text = RunCommand({"swaymsg", "-s", ipc_, "-t", "get_tree", "-r"}).output;
    std::string focused;
    std::function<void(const QJsonObject&)> visit = [&](const QJsonObject& node) {
        if (node.value("focused").toBool() && node.value("pid").toInt() == program_ && program_ > 0)
            focused = std::to_string(node.value("id").toInt());
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue child : node.value(children).toArray())
                visit(child.toObject());
    };
    visit(QJsonDocument::fromJson(QByteArray::fromStdString(text)).object());
    return focused;
}

void SwayDesktop::Wtype(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"wtype", "-s", "200"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunWith(argv, {}, ClientEnvironment());
}

void SwayDesktop::Key(const std::string& keys)
{
    // xdotool's "ctrl+shift+Tab" as wtype's modifiers held round the key.
    // Each wtype is a new keyboard, which the program takes in first.
    std::vector<std::string> arguments, modifiers;
    std::string rest = keys;
    for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        modifiers.push_back(rest.substr(0, plus));
        rest = rest.substr(plus + 1);
    }
    for (const std::string& modifier : modifiers)
        arguments.insert(arguments.end(), {"-M", modifier});
    arguments.insert(arguments.end(), {"-k", rest});
    for (const std::string& modifier : modifiers)
        arguments.insert(arguments.end(), {"-m", modifier});
    Wtype(arguments);
}

// Sway's screen as grim gives it: a binary PPM (P6, 8 bits a colour).
Screenshot SwayDesktop::Grab()
{
    const std::string ppm = RunWith({"grim", "-t", "ppm", "-"}, {}, ClientEnvironment()).output;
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

} // namespace

std::unique_ptr<DisplayServer> StartSway(int screenWidth, int screenHeight, const std::string& runtimeFolder,
                                         const DesktopOptions& options)
{
    return std::make_unique<SwayDesktop>(screenWidth, screenHeight, runtimeFolder, options);
}
