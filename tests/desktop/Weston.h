// SPDX-License-Identifier: MIT
#pragma once

// A weston of the test's own, with no panel, no on-screen keyboard and no
// idle time, and with its debug interface, which lists its windows with
// their titles and places (the scene graph) and lets weston-screenshooter
// read its screen. Its socket and its weston.ini lie in the runtime folder
// it is given, its clients' XDG_RUNTIME_DIR. It ends with the object.

#include <sys/types.h>

#include <string>
#include <vector>

class Weston {
public:
    // On its headless backend, or, with an X `display`, on its X11 backend,
    // drawing its screen into a window of that X server. Throws when its
    // socket does not come, leaving no process behind.
    Weston(int width, int height, const std::string& runtimeFolder, const std::string& display = {});
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    // The name of its socket, for WAYLAND_DISPLAY.
    const std::string& Socket() const { return socket_; }
    // What takes a client to it ("NAME=value").
    std::vector<std::string> ClientEnvironment() const;
    // Its windows as weston-debug's scene graph lists them now.
    std::string SceneGraph() const;

    // It reads nothing from its clients until it goes on, as a compositor
    // busy with its own work would.
    void Freeze();
    void GoOn();

private:
    std::string runtimeFolder_;
    std::string socket_ = "quenbarrow-weston";
    pid_t pid_ = -1;
};
