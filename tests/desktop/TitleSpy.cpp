// SPDX-License-Identifier: MIT
#include "tests/desktop/TitleSpy.h"

#include "tests/desktop/Process.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

TitleSpy::TitleSpy(const std::string& display, const std::string& window)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    Launch launch({"xprop", "-spy", "-id", window, "WM_NAME"}, Environment({"DISPLAY"}, {"DISPLAY=" + display}));
    launch.output = Stream::Descriptor(fds[1]);
    xprop_ = SpawnWriter(launch, fds);
    reader_ = std::thread([this, fd = fds[0]] { Read(fd); });
    // xprop shows the title it finds first, and follows it from then on.
    PollUntil([&] { return !Titles().empty(); }, 10);
}

TitleSpy::~TitleSpy()
{
    Stop(xprop_, SIGTERM);
    reader_.join();
}

// xprop writes a line a change: WM_NAME(STRING) = "the title"
void TitleSpy::Read(int fd)
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            const std::size_t open = line.find(" = \"");
            if (open == std::string::npos || line.size() < open + 5)
                continue;
            const std::lock_guard<std::mutex> lock(mutex_);
            titles_.push_back({line.substr(open + 4, line.size() - open - 5), std::chrono::steady_clock::now()});
        }
    }
    close(fd);
}

std::vector<std::string> TitleSpy::Titles()
{
    std::vector<std::string> texts;
    for (const Title& title : TimedTitles())
        texts.push_back(title.text);
    return texts;
}

std::vector<TitleSpy::Title> TitleSpy::TimedTitles()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return titles_;
}
