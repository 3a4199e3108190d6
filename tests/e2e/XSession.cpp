#include "tests/e2e/XSession.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Runs each desktop as child processes on a private Xvfb server and drives the program through
// command-line tools whose output is parsed as text. Start brings up the server, then the desktop,
// and Stop takes them down in an order that depends on the desktop. Window queries fork in two:
// under weston they read its scene graph, elsewhere they ask xprop, xwininfo, xdotool or wmctrl.
// Window ids are therefore opaque strings, "surface-N" under weston and decimal X ids elsewhere,
// and hold only within their session. Input and screenshots go through the X display in both
// cases.
extern char** environ;

namespace {

std::vector<std::string> EnvironmentWith(const std::string& display)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0 && std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0)
            environment.emplace_back(*entry);
    if (!display.empty())
        environment.push_back("DISPLAY=" + display);
    return environment;
}

// The pointers borrow the strings' own storage, so the strings must outlive them and stay
// unchanged meanwhile. The closing null is what marks the end of an argument or environment list
// for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts a process; its standard output goes to `outputFd` when given.
pid_t Spawn(std::vector<std::string> argv, const std::string& display, const std::string& folder, int outputFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> environment = EnvironmentWith(display);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> env = Pointers(environment);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

// Reads until the other side has closed its end. An interrupted read is tried again; any other
// error ends the loop, and what was read so far is returned.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    return text;
}

// Puts four bytes together with the highest first: 00 00 05 00 gives 1280. Going through unsigned
// char keeps bytes above 127 from being sign-extended. The caller must make sure that four bytes
// exist at offset.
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

} // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& display, const std::string& folder)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = Spawn(argv, display, folder, fds[1]);
    close(fds[1]);
    CommandResult result;
    result.output = ReadAll(fds[0]);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

XSession::XSession()
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // Xvfb writes the number of the display it found free on -displayfd.
    server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp"},
                    {}, {}, -1);
    close(fds[1]);
    // The display is ready once its number is written.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
}

XSession::~XSession()
{
    if (program_ > 0) {
        kill(program_, SIGKILL);
        waitpid(program_, nullptr, 0);
    }
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

void XSession::StartProgram(const std::string& folder)
{
    program_ = Spawn({QUENBARROW_PROGRAM}, display_, folder, -1);
}

int XSession::WaitForProgram()
{
    int status = 0;
    waitpid(program_, &status, 0);
    program_ = -1;
    return status;
}

std::string XSession::WaitForWindow(const std::string& namePattern)
{
    const CommandResult found = RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", namePattern},
                                           display_);
    const std::string first = found.output.substr(0, found.output.find('\n'));
    if (first.empty())
        throw std::runtime_error("no window named " + namePattern);
    return first;
}

std::string XSession::WindowName(const std::string& window)
{
    return Trimmed(RunCommand({"xdotool", "getwindowname", window}, display_).output);
}

WindowGeometry XSession::Geometry(const std::string& window)
{
    // "X=..\nY=..\nWIDTH=..\nHEIGHT=..\nSCREEN=.."
    const std::string text = RunCommand({"xdotool", "getwindowgeometry", "--shell", window}, display_).output;
    auto value = [&](const std::string& key) {
        const std::size_t at = text.find(key + "=");
        return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size() + 1));
    };
    return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

void XSession::Key(const std::string& keys) { RunCommand({"xdotool", "key", keys}, display_); }

void XSession::MoveTo(int x, int y)
{
    RunCommand({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}, display_);
}

void XSession::ClickAt(int x, int y)
{
    // The move is a command of its own that has finished before the click starts, so the button
    // goes down at the new place.
    MoveTo(x, y);
    RunCommand({"xdotool", "click", "1"}, display_);
}

void XSession::Type(const std::string& text) { RunCommand({"xdotool", "type", text}, display_); }

Screenshot XSession::Grab()
{
    const std::string xwd = RunCommand({"xwd", "-root", "-silent"}, display_).output;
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
                : (std::uint32_t(p[bytesPerPixel - 3]) << 16 | std::uint32_t(p[bytesPerPixel - 2]) << 8
                   | p[bytesPerPixel - 1]);
            shot.pixels[static_cast<std::size_t>(y) * width + x] = pixel;
        }
    return shot;
}
