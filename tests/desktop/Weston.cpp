// SPDX-License-Identifier: MIT
#include "tests/desktop/Weston.h"
#include "tests/desktop/DisplayServer.h"

#include <csignal>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

Weston::Weston(int width, int height, const std::string& runtimeFolder, const std::string& display)
    : runtimeFolder_(runtimeFolder)
{
    // No panel, no on-screen keyboard: the screen is the test's.
    const std::string config = runtimeFolder_ + "/weston.ini";
    std::ofstream(config) << "[core]\nidle-time=0\n[input-method]\npath=\n[shell]\npanel-position=none\n";
    const std::string backend = display.empty() ? "headless-backend.so" : "x11-backend.so";
    pid_ = StartOnDisplay({"weston", "--config=" + config, "--backend=" + backend, "--use-pixman",
                           "--socket=" + socket_, "--width=" + std::to_string(width),
                           "--height=" + std::to_string(height), "--idle-time=0", "--debug"},
                          display, {}, {"XDG_RUNTIME_DIR=" + runtimeFolder_}, "/dev/null");
    struct stat info;
    const std::string socket = runtimeFolder_ + "/" + socket_;
    if (!PollUntil([&] { return stat(socket.c_str(), &info) == 0; })) {
        ::Stop(pid_, SIGTERM);
        throw std::runtime_error("weston did not start");
    }
}

Weston::~Weston()
{
    // A frozen weston would never take the signal that ends it.
    GoOn();
    ::Stop(pid_, SIGTERM);
}

std::vector<std::string> Weston::ClientEnvironment() const
{
    return {"XDG_RUNTIME_DIR=" + runtimeFolder_, "WAYLAND_DISPLAY=" + socket_};
}

std::string Weston::SceneGraph() const
{
    return RunWith({"weston-debug", "scene-graph"}, {}, ClientEnvironment()).output;
}

void Weston::Freeze() { kill(pid_, SIGSTOP); }

void Weston::GoOn() { kill(pid_, SIGCONT); }
