// SPDX-License-Identifier: MIT
#include "tests/desktop/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

void Redirect(posix_spawn_file_actions_t& actions, const Stream& stream, int target)
{
    if (stream.fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stream.fd, target);
    else if (!stream.file.empty())
        posix_spawn_file_actions_addopen(&actions, target, stream.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

// Appends what `fd` has now to `text`; false once it has ended.
bool ReadSome(int fd, std::string& text)
{
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return got > 0 || (got < 0 && errno == EINTR);
}

} // namespace

std::vector<std::string> Environment(const std::vector<std::string>& dropped, const std::vector<std::string>& added)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool keep = true;
        for (const std::string& drop : dropped)
            keep = keep && name != drop;
        if (keep)
            environment.push_back(variable);
    }
    environment.insert(environment.end(), added.begin(), added.end());
    return environment;
}

pid_t Spawn(const Launch& launch)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    Redirect(actions, launch.output, STDOUT_FILENO);
    Redirect(actions, launch.errors, STDERR_FILENO);
    if (!launch.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
    // A test may block or ignore signals its children must take as usual.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv = launch.argv, environment = launch.environment;
    std::vector<char*> args = Pointers(argv), env = Pointers(environment);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

pid_t SpawnWriter(const Launch& launch, const int (&fds)[2])
{
    pid_t pid = -1;
    try {
        pid = Spawn(launch);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);
    return pid;
}

int Wait(pid_t pid)
{
    int status = -1;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void Stop(pid_t pid, int signal)
{
    kill(pid, signal);
    Wait(pid);
}

CommandResult Run(Launch launch)
{
    int output[2] = {-1, -1}, errors[2] = {-1, -1};
    const bool readOutput = launch.output.fd < 0 && launch.output.file.empty();
    const bool readErrors = launch.errors.fd < 0 && launch.errors.file.empty();
    if ((readOutput && pipe2(output, O_CLOEXEC) != 0) || (readErrors && pipe2(errors, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe");
    if (readOutput)
        launch.output = Stream::Descriptor(output[1]);
    if (readErrors)
        launch.errors = Stream::Descriptor(errors[1]);
    pid_t pid = -1;
    try {
        pid = Spawn(launch);
    } catch (...) {
        for (const int fd : {output[0], output[1], errors[0], errors[1]})
            if (fd >= 0)
                close(fd);
        throw;
    }
    for (const int fd : {output[1], errors[1]})
        if (fd >= 0)
            close(fd);

    // Both at once, so that neither pipe fills while the other is read.
    CommandResult result;
    pollfd streams[] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
    std::string* texts[] = {&result.output, &result.errors};
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        if (poll(streams, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i)
            if (streams[i].fd >= 0 && streams[i].revents != 0 && !ReadSome(streams[i].fd, *texts[i])) {
                close(streams[i].fd);
                streams[i].fd = -1;
            }
    }
    result.status = Wait(pid);
    result.exitCode = WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
    return result;
}

std::string ReadAll(int fd)
{
    std::string text;
    while (ReadSome(fd, text)) {
    }
    return text;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool PollUntil(const std::function<bool()>& condition, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
