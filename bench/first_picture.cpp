// SPDX-License-Identifier: MIT
// How long a person waits for a picture on a real X server: from the start of
// the process to the first complete picture on screen, and from "Okay" with
// "Maximize screen" to the complete maximized picture, with the process's
// peak resident memory by then. A picture counts as on screen when the window
// shows the last 16 x 16 pixels of its last line as the digits give them (the
// window reaches the server in one upload).
//
//   quenbarrow-first-picture PROGRAM FOLDER RUNS [BARE]
//
// DISPLAY names the X server; FOLDER holds the digit file. Prints every run
// and the medians, in milliseconds. With BARE (quenbarrow-bare-window) it
// also times a bare window of the same size from its start to its event
// loop: the start's floor is that plus the program's 100 ms first timer.

#include "support/Captions.h"
#include "support/ExpectedPicture.h"
#include "support/FoldedDigits.h"
#include "support/Measures.h"
#include "tests/desktop/Process.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <signal.h>
#include <string>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

constexpr int Corner = 16; // the square of the last line that is checked

struct MainWindow {
    xcb_window_t id = 0;
    std::string caption;
};

class Server {
public:
    Server() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_)) {
            std::fprintf(stderr, "cannot open the display\n");
            std::exit(2);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        netWmName_ = Atom("_NET_WM_NAME");
        utf8_ = Atom("UTF8_STRING");
    }
    ~Server() { xcb_disconnect(connection_); }

    // The top-level window whose title matches, with its title.
    std::optional<MainWindow> Find(const std::regex& title)
    {
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (!tree)
            return std::nullopt;
        std::optional<MainWindow> found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            const std::string caption = Title(children[i]);
            if (std::regex_search(caption, title))
                found = MainWindow{children[i], caption};
        }
        std::free(tree);
        return found;
    }

    std::string Title(xcb_window_t window)
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, netWmName_, utf8_, 0, 1024), nullptr);
        std::string title;
        if (reply) {
            title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return title;
    }

    // Presses and releases the key that gives `keysym`, through the XTEST
    // extension on this connection, and returns once the server has both:
    // the time of the press is then known exactly, where a helper program
    // would add its own start-up to the figure.
    void PressKey(std::uint32_t keysym)
    {
        const xcb_keycode_t key = Keycode(keysym);
        for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE})
            FakeInput(type, key);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    int ScreenWidth() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->width_in_pixels; }

    // The window's size, border included.
    std::pair<int, int> Size(xcb_window_t window)
    {
        auto* reply = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        const std::pair<int, int> size = reply ? std::pair<int, int>{reply->width, reply->height} : std::pair{0, 0};
        std::free(reply);
        return size;
    }

    // The square's pixels, 0xRRGGBB, or nothing while the window is not viewable.
    std::vector<std::uint32_t> Grab(xcb_window_t window, int x, int y)
    {
        auto* reply = xcb_get_image_reply(connection_,
                                          xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                                        Corner, Corner, ~0u),
                                          nullptr);
        std::vector<std::uint32_t> pixels;
        if (reply && xcb_get_image_data_length(reply) >= Corner * Corner * 4) {
            const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
            for (int i = 0; i < Corner * Corner; ++i)
                pixels.push_back(data[i] & 0xffffffu);
        }
        std::free(reply);
        return pixels;
    }

private:
    xcb_keycode_t Keycode(std::uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* map = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr);
        xcb_keycode_t found = 0;
        if (map) {
            const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(map);
            for (int i = 0; i < count * map->keysyms_per_keycode && !found; ++i)
                if (keysyms[i] == keysym)
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
            std::free(map);
        }
        return found;
    }

    // XTEST's FakeInput request, written out: the tool needs no more of the
    // extension than this.
    void FakeInput(std::uint8_t type, xcb_keycode_t key)
    {
        static xcb_extension_t xtest = {"XTEST", 0};
        struct {
            std::uint8_t major, minor = 2; // FakeInput
            std::uint16_t length = 9; // in 4-byte units
            std::uint8_t type, detail;
            std::uint16_t pad0 = 0;
            std::uint32_t time = 0; // now
            std::uint32_t root = 0, pad1 = 0, pad2 = 0;
            std::int16_t rootX = 0, rootY = 0;
            std::uint32_t pad3 = 0;
            std::uint16_t pad4 = 0;
            std::uint8_t pad5 = 0, device = 0;
        } request{0, 2, 9, type, key};
        static_assert(sizeof request == 36);
        xcb_protocol_request_t protocol = {1, &xtest, 2, 1}; // one part, no reply
        iovec parts[3] = {{}, {}, {&request, sizeof request}};
        xcb_send_request(connection_, 0, parts + 2, &protocol);
    }

    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t netWmName_, utf8_;
};

// The last square of the picture's last line in the grid, as the digits give
// it for a picture starting at `start` in a grid of `width` x `height`.
std::vector<std::uint32_t> ExpectedCorner(const FoldedDigits& digits, long start, int width, int height)
{
    const ExpectedPicture picture(width, height);
    const auto digit = [&](std::int64_t k) {
        return digits.values[static_cast<std::size_t>(ExpectedPicture::StorePosition(start, k))];
    };
    std::vector<std::uint32_t> pixels;
    for (int y = height - Corner; y < height; ++y)
        for (int x = width - Corner; x < width; ++x)
            pixels.push_back(picture.LetterAt(x, y, digit) == 'B' ? 0x000000u : 0xffffffu);
    return pixels;
}

const std::regex PictureDone(PaintedCaptionPattern);

// Waits for a picture other than `shown` whose final caption is up and whose
// last square is on screen, in a window at least `minimumWidth` wide; gives
// up after 20 s.
bool WaitForCompletePicture(Server& server, const FoldedDigits& digits, const std::string& shown = {},
                            int minimumWidth = 0)
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        std::optional<MainWindow> window = server.Find(PictureDone);
        std::smatch match;
        if (window && window->caption != shown && std::regex_search(window->caption, match, PictureDone)) {
            const auto [width, height] = server.Size(window->id);
            const int columns = width - 2 * Band, lines = height - 2 * Band;
            if (columns >= Corner && lines >= Corner && width >= minimumWidth
                && server.Grab(window->id, Band + columns - Corner, Band + lines - Corner)
                       == ExpectedCorner(digits, std::stol(match[1]), columns, lines))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

// The keys named, one after the other, with the pointer over the picture.
void Keys(const std::vector<std::string>& keys)
{
    std::vector<std::string> argv{"xdotool", "mousemove", "200", "200", "key", "--delay", "30"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    Run(Launch(argv));
}

// The peak resident memory of process `pid` so far, in MB.
double PeakResidentMb(pid_t pid) { return static_cast<double>(StatusKiB(pid, "VmHWM")) / 1024; }

} // namespace

// The median time from the start of `bare` to its title saying that its
// event loop runs; negative when it never does.
double BareWindowStart(Server& server, const std::string& bare, int runs)
{
    const std::regex ready("^bare window in its event loop$");
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = Clock::now();
        const pid_t child = Spawn(Launch({bare}));
        const auto deadline = t0 + std::chrono::seconds(10);
        while (!server.Find(ready) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto t1 = Clock::now();
        Stop(child, SIGKILL);
        if (t1 >= deadline) {
            std::fprintf(stderr, "the bare window never reached its event loop\n");
            return -1;
        }
        times.push_back(Milliseconds(t0, t1));
    }
    return Median(times);
}

int main(int argc, char* argv[])
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s PROGRAM FOLDER RUNS [BARE]\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1], folder = argv[2];
    const int runs = std::atoi(argv[3]);
    std::ifstream file(folder + "/QUENBARROW.DIG", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    FoldedDigits digits(text.substr(0, ExpectedPicture::StoreDigits));
    digits.values.resize(ExpectedPicture::StoreDigits + 1, 0); // the store holds 0 past the file's digits

    Server server;
    std::vector<double> starts, dialogs, maximizes, peaks;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = Clock::now();
        Launch launch({program});
        launch.folder = folder;
        const pid_t child = Spawn(launch);
        if (!WaitForCompletePicture(server, digits)) {
            std::fprintf(stderr, "run %d: no first picture\n", run + 1);
            Stop(child, SIGKILL);
            return 1;
        }
        const double start = Milliseconds(t0, Clock::now());

        // ESC over the picture (without a window manager the keyboard goes
        // where the pointer is), then "Maximize screen" (three fields back
        // from the delay) and the Okay button after it.
        Run(Launch({"xdotool", "mousemove", "200", "200"}));
        const auto escape = Clock::now();
        server.PressKey(0xff1b); // Escape
        const auto dialogDeadline = Clock::now() + std::chrono::seconds(10);
        while (!server.Find(std::regex(DialogTitlePattern))) {
            if (Clock::now() > dialogDeadline) {
                std::fprintf(stderr, "run %d: no dialog\n", run + 1);
                Stop(child, SIGKILL);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double dialog = Milliseconds(escape, Clock::now());
        Keys({"shift+Tab", "shift+Tab", "shift+Tab", "space", "Tab"});
        const std::string shown = server.Find(PictureDone)->caption;
        const auto t1 = Clock::now();
        server.PressKey(0xff0d); // Return
        const bool maximized = WaitForCompletePicture(server, digits, shown, server.ScreenWidth());
        const double maximize = Milliseconds(t1, Clock::now());
        const double peak = PeakResidentMb(child);
        Stop(child, SIGTERM);
        if (!maximized) {
            std::fprintf(stderr, "run %d: no maximized picture\n", run + 1);
            return 1;
        }
        std::printf("run %d: first picture %.0f ms, ESC to the dialog %.1f ms, Okay with Maximize screen to the "
                    "picture %.0f ms, peak resident memory %.1f MB\n",
                    run + 1, start, dialog, maximize, peak);
        std::fflush(stdout);
        starts.push_back(start);
        dialogs.push_back(dialog);
        maximizes.push_back(maximize);
        peaks.push_back(peak);
    }
    std::printf("median of %d: first picture %.0f ms, ESC to the dialog %.1f ms, maximize %.0f ms, "
                "peak resident memory %.1f MB\n",
                runs, Median(starts), Median(dialogs), Median(maximizes), Median(peaks));
    if (argc == 5) {
        const double bare = BareWindowStart(server, argv[4], runs);
        if (bare < 0)
            return 1;
        std::printf("floor: a bare window to its event loop %.0f ms (median of %d) + the 100 ms timer = %.0f ms; "
                    "goal: at most %.0f ms\n",
                    bare, runs, bare + 100, bare + 150);
    }
    return 0;
}
