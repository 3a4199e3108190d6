// SPDX-License-Identifier: MIT
#include "tests/desktop/Xvfb.h"
#include "tests/desktop/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

Xvfb::Xvfb(const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // It reports on its error output each display it finds taken. Without
    // -noreset it starts afresh each time its last client leaves, and drops
    // a client that connects meanwhile: the program, started while a test's
    // xdotool or xprop was the only client, then ended at once with "could
    // not connect to display", most often on a busy machine, where a reset
    // (which compiles the keymap again) takes long.
    Launch launch(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
    launch.errors = Stream::File("/dev/null");
    pid_ = SpawnWriter(launch, fds);
    // The display is ready once its number is written.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        Stop(pid_, SIGTERM);
        throw std::runtime_error("Xvfb did not start");
    }
    number_ = std::stoi(number);
}

Xvfb::~Xvfb() { Stop(pid_, SIGTERM); }
