// SPDX-License-Identifier: MIT
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/DisplayServer.h"

#include <csignal>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>

Launch OnDisplay(std::vector<std::string> argv, const std::string& display, const std::vector<std::string>& added)
{
    std::vector<std::string> variables;
    if (!display.empty())
        variables.push_back("DISPLAY=" + display);
    variables.insert(variables.end(), added.begin(), added.end());
    return Launch(std::move(argv),
                  Environment({"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}, variables));
}

pid_t StartOnDisplay(std::vector<std::string> argv, const std::string& display, const std::string& folder,
                     const std::vector<std::string>& added, const std::string& errors)
{
    Launch launch = OnDisplay(std::move(argv), display, added);
    launch.folder = folder;
    launch.errors = Stream::File(errors);
    return Spawn(launch);
}

CommandResult RunWith(const std::vector<std::string>& argv, const std::string& display,
                      const std::vector<std::string>& added, const std::string& folder)
{
    Launch launch = OnDisplay(argv, display, added);
    launch.folder = folder;
    return Run(launch);
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& display, const std::string& folder)
{
    return RunWith(argv, display, {}, folder);
}

const std::vector<DesktopRow>& Desktops()
{
    static const std::vector<DesktopRow> rows{
        {Desktop::BareX, "BareX", {"xvfb", "xdotool"}},
        {Desktop::Openbox, "Openbox", {"openbox", "wmctrl"}},
        {Desktop::Metacity, "Metacity", {"metacity", "dbus", "wmctrl"}},
        {Desktop::I3, "I3", {"i3-wm", "fonts-dejavu-core"}},
        {Desktop::Weston, "Weston", {"weston"}},
        {Desktop::Sway, "Sway", {"sway", "wtype", "grim"}},
    };
    return rows;
}

const DesktopRow& RowOf(Desktop desktop)
{
    for (const DesktopRow& row : Desktops())
        if (row.desktop == desktop)
            return row;
    throw std::logic_error("desktop " + std::to_string(static_cast<int>(desktop)) + " has no row in Desktops()");
}

std::string DesktopName(Desktop desktop) { return RowOf(desktop).name; }

std::vector<std::string> DisplayServer::ClientEnvironment() const
{
    std::vector<std::string> variables{"XDG_RUNTIME_DIR=" + runtimeFolder_};
    for (const std::string& variable : DisplayVariables())
        variables.push_back(variable);
    return variables;
}

DisplayServer::SceneWindow DisplayServer::SceneEntry(const std::string& window)
{
    for (const SceneWindow& entry : Scene())
        if (entry.id == window)
            return entry;
    return {};
}

std::string DisplayServer::FindWindow(const std::string& namePattern)
{
    const std::regex pattern(namePattern);
    for (const SceneWindow& entry : Scene())
        if (std::regex_search(entry.title, pattern))
            return entry.id;
    return {};
}

std::string DisplayServer::WindowName(const std::string& window) { return SceneEntry(window).title; }

WindowGeometry DisplayServer::Geometry(const std::string& window) { return SceneEntry(window).client; }

std::vector<std::string> DisplayServer::Stacking()
{
    std::vector<std::string> windows;
    for (const SceneWindow& entry : Scene())
        windows.push_back(entry.id);
    return windows;
}

DesktopSession::DesktopSession(Desktop desktop, int screenWidth, int screenHeight, const DesktopOptions& options)
    : desktop_(desktop)
{
    char folder[] = "/tmp/quenbarrow-e2e-XXXXXX";
    if (!mkdtemp(folder))
        throw std::runtime_error("mkdtemp");
    runtimeFolder_ = folder; // mode 700, as a runtime folder must be
    errorsFile_ = runtimeFolder_ + "/program-errors";
    // A desktop that fails to start leaves no folder behind.
    try {
        switch (desktop) {
        case Desktop::Weston: server_ = StartWeston(screenWidth, screenHeight, runtimeFolder_); break;
        case Desktop::Sway: server_ = StartSway(screenWidth, screenHeight, runtimeFolder_, options); break;
        default: server_ = StartX(desktop, screenWidth, screenHeight, runtimeFolder_); break;
        }
    } catch (...) {
        Stop();
        throw;
    }
}

DesktopSession::~DesktopSession() { Stop(); }

void DesktopSession::Stop()
{
    if (program_ > 0)
        ::Stop(program_, SIGKILL);
    program_ = -1;
    server_.reset();
    RunCommand({"rm", "-rf", runtimeFolder_});
}

const std::string& DesktopSession::Display() const { return server_->XDisplay(); }
bool DesktopSession::Wayland() const { return server_->Wayland(); }
bool DesktopSession::Points() const { return server_->Points(); }

void DesktopSession::StartProgram(const std::string& folder, const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment)
{
    // Another build of the program may be named for measurements.
    const char* other = std::getenv("QUENBARROW_PROGRAM_UNDER_TEST");
    std::vector<std::string> argv{other && *other ? other : QUENBARROW_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = server_->ClientEnvironment();
    variables.insert(variables.end(), environment.begin(), environment.end());
    program_ = StartOnDisplay(argv, {}, folder, variables, errorsFile_);
    server_->SetProgram(program_);
}

bool DesktopSession::ProgramAlive()
{
    int status = 0;
    return program_ > 0 && waitpid(program_, &status, WNOHANG) == 0;
}

std::string DesktopSession::ProgramErrors() const { return FileText(errorsFile_); }

int DesktopSession::WaitForProgram()
{
    int status = -1;
    if (!PollUntil([&] { return waitpid(program_, &status, WNOHANG) == program_; }, 60)) {
        ::Stop(program_, SIGKILL);
        status = -1;
    }
    program_ = -1;
    return status;
}

std::string DesktopSession::FindWindow(const std::string& namePattern) { return server_->FindWindow(namePattern); }

bool DesktopSession::WindowShows(const std::string& namePattern) { return !FindWindow(namePattern).empty(); }

std::string DesktopSession::WaitForWindow(const std::string& namePattern)
{
    // A program that has ended shows no window: the wait ends with what it
    // said.
    std::string found;
    bool ended = false;
    PollUntil([&] { return !(found = FindWindow(namePattern)).empty() || (ended = program_ > 0 && !ProgramAlive()); },
              120);
    if (ended)
        throw std::runtime_error("the program ended before a window named " + namePattern
                                 + " showed; it said: " + ProgramErrors());
    if (found.empty())
        throw std::runtime_error("no window named " + namePattern);
    return found;
}

std::string DesktopSession::WindowName(const std::string& window) { return server_->WindowName(window); }
WindowGeometry DesktopSession::Geometry(const std::string& window) { return server_->Geometry(window); }
std::vector<std::string> DesktopSession::Stacking() { return server_->Stacking(); }
std::string DesktopSession::KeyboardFocus() { return server_->KeyboardFocus(); }

void DesktopSession::SetMaximizedByFrame(const std::string& window, bool maximized)
{
    server_->SetMaximizedByFrame(window, maximized);
}
bool DesktopSession::MaximizedByFrame(const std::string& window) { return server_->MaximizedByFrame(window); }
void DesktopSession::CloseByFrame(const std::string& window) { server_->CloseByFrame(window); }

void DesktopSession::Key(const std::string& keys) { server_->Key(keys); }
void DesktopSession::MoveTo(int x, int y) { server_->MoveTo(x, y); }

void DesktopSession::ClickAt(int x, int y)
{
    server_->MoveTo(x, y);
    server_->Click();
}

void DesktopSession::DoubleClickAt(int x, int y)
{
    server_->MoveTo(x, y);
    server_->DoubleClick();
}

void DesktopSession::ParkPointer() { server_->ParkPointer(); }
void DesktopSession::Type(const std::string& text) { server_->Type(text); }
Screenshot DesktopSession::Grab() { return server_->Grab(); }
