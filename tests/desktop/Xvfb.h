// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <string>

// An Xvfb of the test's own, on a display number it finds free itself
// (-displayfd), so tests that run side by side never share or race for one.
// It ends with the object.
class Xvfb {
public:
    // `screen` as Xvfb takes it, e.g. "1280x1024x24".
    explicit Xvfb(const std::string& screen = "1280x1024x24");
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", for DISPLAY.
    std::string Display() const { return ":" + std::to_string(number_); }
    int Number() const { return number_; }

private:
    pid_t pid_ = -1;
    int number_ = -1;
};
