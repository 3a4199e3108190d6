// SPDX-License-Identifier: MIT
#pragma once

// Every title an X window shows, as the window manager is told of them:
// xprop follows the window's WM_NAME and reports each change.

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TitleSpy {
public:
    // Follows `window` on `display` from now until the spy goes.
    TitleSpy(const std::string& display, const std::string& window);
    ~TitleSpy();
    TitleSpy(const TitleSpy&) = delete;
    TitleSpy& operator=(const TitleSpy&) = delete;

    struct Title {
        std::string text;
        std::chrono::steady_clock::time_point seen; // when xprop told it
    };
    // The titles seen so far, the oldest first.
    std::vector<std::string> Titles();
    std::vector<Title> TimedTitles();

private:
    void Read(int fd);

    pid_t xprop_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<Title> titles_;
};
