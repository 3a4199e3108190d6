// SPDX-License-Identifier: MIT
#include "tests/e2e/TitleSpy.h"

#include "tests/e2e/XSession.h"

#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs xprop as a child process whose output reaches a reader thread through a pipe. The thread
// cuts the output into lines and appends each title to a list, and Titles copies that list under
// the same mutex. The destructor must end xprop before it joins the thread, because the thread
// leaves its loop only once read yields nothing more.
TitleSpy::TitleSpy(const std::string& display, const std::string& window)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    const std::string displayVariable = "DISPLAY=" + display;
    xprop_ = fork();
    if (xprop_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execlp("env", "env", displayVariable.c_str(), "xprop", "-spy", "-id", window.c_str(), "WM_NAME",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (xprop_ < 0) {
        close(fds[0]);
        throw std::runtime_error("fork");
    }
    reader_ = std::thread([this, fd = fds[0]] { Read(fd); });
    // xprop shows the title it finds first, and follows it from then on.
    PollUntil([&] { return !Titles().empty(); }, 10);
}

TitleSpy::~TitleSpy()
{
    kill(xprop_, SIGTERM);
    waitpid(xprop_, nullptr, 0);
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
        // A read may end in the middle of a line; the rest stays in pending until its newline
        // arrives.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            const std::size_t open = line.find(" = \"");
            if (open == std::string::npos || line.size() < open + 5)
                continue;
            const std::lock_guard<std::mutex> lock(mutex_);
            // For WM_NAME(STRING) = "ab", open is 15 and the size 22, so 2 characters are taken
            // from position 19.
            titles_.push_back(line.substr(open + 4, line.size() - open - 5));
        }
    }
    close(fd);
}

std::vector<std::string> TitleSpy::Titles()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return titles_;
}
