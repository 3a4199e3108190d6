#pragma once

// An X server of the test's own (Xvfb, no window manager), the real program
// started on it, and the tools a person's hands would be: xdotool for the
// keyboard and mouse, xwd for the screen.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a command to its end with DISPLAY set to `display` (when not empty).
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& display = {},
                         const std::string& folder = {});

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class XSession {
public:
    XSession(); // starts Xvfb on a free display
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& Display() const { return display_; }

    // Starts the program in `folder`.
    void StartProgram(const std::string& folder);
    // Waits for the program's end; its exit status as waitpid gives it.
    int WaitForProgram();
    bool ProgramRunning() const { return program_ > 0; }

    // Waits until a window whose name matches the regular expression shows.
    std::string WaitForWindow(const std::string& namePattern);
    std::string WindowName(const std::string& window);
    WindowGeometry Geometry(const std::string& window);

    void Key(const std::string& keys);
    void ClickAt(int x, int y);
    void MoveTo(int x, int y);
    void Type(const std::string& text);

    Screenshot Grab();

private:
    pid_t server_ = -1;
    pid_t program_ = -1;
    std::string display_;
};
