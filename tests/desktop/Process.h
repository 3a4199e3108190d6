// SPDX-License-Identifier: MIT
#pragma once

// Other programs a test starts: with an environment, a working folder and
// standard streams of its choosing, run to their end with what they wrote,
// or left running; and the bounded wait for something they do.

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The test's own environment ("NAME=value"), less the variables named in
// `dropped`, with `added` after it.
std::vector<std::string> Environment(const std::vector<std::string>& dropped = {},
                                     const std::vector<std::string>& added = {});

// Where a standard stream of a started process goes: the test's own, a file
// (created, or emptied), or a descriptor of the test's.
struct Stream {
    static Stream Inherited() { return {}; }
    static Stream File(const std::string& path) { return {-1, path}; }
    static Stream Descriptor(int fd) { return {fd, {}}; }
    int fd = -1;
    std::string file;
};

struct Launch {
    explicit Launch(std::vector<std::string> argv, std::vector<std::string> environment = Environment())
        : argv(std::move(argv)), environment(std::move(environment))
    {
    }
    std::vector<std::string> argv; // argv[0] as PATH finds it, or a path
    std::vector<std::string> environment;
    std::string folder; // the working folder; the test's when empty
    Stream output, errors;
};

// Starts a process with every signal at its default handling and none
// blocked, whatever the test has set; throws when it cannot start.
pid_t Spawn(const Launch& launch);

// Starts a process that writes into the test's pipe `fds`. The writing end
// is closed here once the process has it, and the reading end as well when
// it cannot start.
pid_t SpawnWriter(const Launch& launch, const int (&fds)[2]);

// Waits for a process's end; its status as waitpid gives it.
int Wait(pid_t pid);
// Stops a process with `signal` and waits for its end.
void Stop(pid_t pid, int signal);

struct CommandResult {
    int status = -1; // as waitpid gives it
    int exitCode = -1; // -1 when a signal ended it
    std::string output, errors;
};

// Runs a process to its end. What it writes to a stream `launch` leaves
// inherited is returned instead.
CommandResult Run(Launch launch);

// Everything `fd` gives until its end.
std::string ReadAll(int fd);
// A file's contents; empty when it cannot be read.
std::string FileText(const std::string& path);

// Polls `condition` until it holds or `seconds` have passed; true if it held.
bool PollUntil(const std::function<bool()>& condition, int seconds = 20);
