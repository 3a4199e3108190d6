// SPDX-License-Identifier: MIT
// An X server that goes away while a pass sets its captions: the program ends
// with Qt's message and status 1, never silently by SIGPIPE. The program's
// connection runs through a relay of the test's own to the real server
// (an Xvfb of the test's own); the relay stops reading from it as a dead server's socket
// would, while the program still sees no end of its input, so the first
// write to meet the closed socket is the toolkit's own title path.

#include "support/Captions.h"
#include "tests/desktop/Xvfb.h"
#include "toolkit/Application.h"
#include "toolkit/forms/Form.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// An X display's socket in the abstract namespace, where xcb looks first.
sockaddr_un DisplayAddress(int number, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    return address;
}

// Listens as an X display of its own and copies each connection to the real
// server and back, until told to stop reading from the program.
class Relay {
public:
    // Takes the first display from `first` on whose socket is free; an X
    // server that comes later finds it taken and goes on to the next. The
    // display's name.
    std::string Listen(int first)
    {
        for (int number = first; number < first + 50; ++number) {
            listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            socklen_t length = 0;
            const sockaddr_un address = DisplayAddress(number, length);
            if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(listener_, 4) == 0)
                return ":" + std::to_string(number);
            close(listener_);
        }
        throw std::runtime_error("no free display for the relay");
    }

    void Start(int serverNumber)
    {
        if (pipe2(wake_, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        thread_ = std::thread([this, serverNumber] { Run(serverNumber); });
    }

    // From now on the program's writes fail (EPIPE, and SIGPIPE unless it is
    // ignored); its reads wait for ever, as the server's end is still open.
    void StopReading()
    {
        stopped_ = true;
        (void)!write(wake_[1], "x", 1);
        std::lock_guard lock(mutex_);
        for (const auto& [program, server] : pairs_)
            shutdown(program, SHUT_RD);
    }

    ~Relay()
    {
        if (!thread_.joinable())
            return;
        ending_ = true;
        (void)!write(wake_[1], "x", 1);
        thread_.join();
    }

private:
    void Run(int serverNumber)
    {
        while (!ending_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            {
                std::lock_guard lock(mutex_);
                if (!stopped_)
                    for (const auto& [program, server] : pairs_) {
                        fds.push_back({program, POLLIN, 0});
                        fds.push_back({server, POLLIN, 0});
                    }
            }
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents) {
                char c;
                (void)!read(wake_[0], &c, 1);
            }
            if (fds[0].revents & POLLIN)
                Accept(serverNumber);
            for (std::size_t i = 2; i < fds.size() && !stopped_; ++i)
                if (fds[i].revents & (POLLIN | POLLHUP))
                    Copy(fds[i].fd, Peer(fds[i].fd));
        }
    }

    void Accept(int serverNumber)
    {
        const int program = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (program < 0)
            return;
        const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t length = 0;
        const sockaddr_un address = DisplayAddress(serverNumber, length);
        if (connect(server, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            close(program);
            close(server);
            return;
        }
        std::lock_guard lock(mutex_);
        pairs_.emplace_back(program, server);
    }

    int Peer(int fd)
    {
        std::lock_guard lock(mutex_);
        for (const auto& [program, server] : pairs_) {
            if (fd == program)
                return server;
            if (fd == server)
                return program;
        }
        return -1;
    }

    static void Copy(int from, int to)
    {
        char buffer[65536];
        const ssize_t got = read(from, buffer, sizeof buffer);
        for (ssize_t sent = 0; got > 0 && sent < got;) {
            const ssize_t put = write(to, buffer + sent, static_cast<std::size_t>(got - sent));
            if (put <= 0)
                return;
            sent += put;
        }
    }

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::pair<int, int>> pairs_;
    std::atomic<bool> stopped_ = false;
    std::atomic<bool> ending_ = false;
};

Relay* relay = nullptr;

TEST(X11BrokenConnectionDeathTest, AServerGoneDuringAPassEndsTheProgramWithQtsMessageAndStatusOne)
{
    EXPECT_EXIT(
        {
            TApplication application;
            TForm form;
            form.SetVisible(true);
            application.ProcessMessages();
            relay->StopReading();
            // A pass's captions, then its pump.
            for (int line = 1; line <= 2000; ++line)
                form.SetCaption(LineCaption(1, line, 2000));
            application.ProcessMessages();
            std::fputs("the program went on after its display had gone\n", stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "The X11 connection broke");
}

} // namespace

int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    // The death test runs in a process started anew, with a relay and a
    // connection of its own to the one server, which it finds named here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* ServerVariable = "QUENBARROW_TEST_X_SERVER";
    std::unique_ptr<Xvfb> server;
    if (!std::getenv(ServerVariable)) {
        server = std::make_unique<Xvfb>();
        setenv(ServerVariable, std::to_string(server->Number()).c_str(), 1);
    }
    Relay theRelay;
    relay = &theRelay;
    const std::string display = theRelay.Listen(300);
    theRelay.Start(std::atoi(std::getenv(ServerVariable)));
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Shared memory comes with a file descriptor on the socket, which the
    // relay does not carry.
    setenv("QT_XCB_NO_MITSHM", "1", 1);
    int result = 0;
    {
        QApplication toolkit(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
