// SPDX-License-Identifier: MIT
#include "tests/checks/PictureCheck.h"
#include "support/ExpectedPicture.h"
#include "support/FoldedDigits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <utility>

namespace {

constexpr int DigitCapacity = ExpectedPicture::StoreDigits;

// Whether grid pixel (x, y) of a picture starting at `start` on a client area
// `width` x `height` is black.
bool Black(const std::vector<std::uint8_t>& digits, int start, int width, int height, int x, int y)
{
    const auto digit = [&](std::int64_t k) {
        return digits[static_cast<std::size_t>(ExpectedPicture::StorePosition(start, k))];
    };
    return ExpectedPicture(width, height).LetterAt(x, y, digit) == 'B';
}

} // namespace

int Mismatches(const Screenshot& shot, const WindowGeometry& window, const std::vector<std::uint8_t>& digits, int start,
               bool inverted)
{
    const int width = window.width - 2 * Band, height = window.height - 2 * Band;
    // A window gone, or not on the screen, shows no picture.
    if (width <= 0 || height <= 0 || window.x < 0 || window.y < 0 || window.x + window.width > shot.width
        || window.y + window.height > shot.height)
        return -1;
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool black = Black(digits, start, width, height, x, y) != inverted;
            const std::uint32_t expected = black ? 0x000000u : 0xffffffu;
            wrong += shot.At(window.x + Band + x, window.y + Band + y) != expected;
        }
    // The band is the window colour, black.
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
            if (x < Band || y < Band || x >= window.width - Band || y >= window.height - Band)
                wrong += shot.At(window.x + x, window.y + y) != 0x000000u;
    return wrong;
}

std::vector<std::uint8_t> PictureCheck::Digits(const std::string& folder)
{
    const std::string file = folder + "/QUENBARROW.DIG";
    EXPECT_EQ(RunCommand({QUENBARROW_DIGITS_TOOL, file}).exitCode, 0);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> values = FoldedDigits(std::string_view(text).substr(0, DigitCapacity)).values;
    values.resize(DigitCapacity + 1, 0);
    return values;
}

int PictureCheck::StartOf(const std::string& caption)
{
    std::smatch match;
    return std::regex_search(caption, match, std::regex("#\\s?([0-9]+)")) ? std::stoi(match[1]) : -1;
}

namespace {

// The middle of the window, where a double-click reaches the program.
std::pair<int, int> Middle(const WindowGeometry& geometry)
{
    return {geometry.x + geometry.width / 2, geometry.y + geometry.height / 2};
}

} // namespace

std::string PictureCheck::WaitForCaption(const std::string& pattern, const std::string& previous, std::string& window)
{
    const std::regex wanted(pattern);
    const std::string paused = TitlePattern(PausedCaption);
    std::string name;
    auto pausedSince = std::chrono::steady_clock::now();
    const bool shown = PollUntil(
        [&] {
            // A window found may be gone before its name is read: look again.
            window = x_.FindWindow(pattern);
            name = window.empty() ? std::string() : x_.WindowName(window);
            if (!name.empty() && name != previous && std::regex_search(name, wanted))
                return true;
            // A check's double-click the desktop delivered too late to count
            // pauses the cycle for good: another one resumes it.
            const std::string late = x_.Points() ? x_.FindWindow(paused) : std::string();
            if (late.empty()) {
                pausedSince = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - pausedSince > std::chrono::seconds(5)) {
                const auto [x, y] = Middle(x_.Geometry(late));
                x_.DoubleClickAt(x, y);
                x_.ParkPointer();
                pausedSince = std::chrono::steady_clock::now();
            }
            return false;
        },
        60);
    EXPECT_TRUE(shown) << "still " << name;
    if (!shown)
        window.clear();
    return name;
}

bool PictureCheck::Pause(const std::string& window, const WindowGeometry& geometry, const std::string& name)
{
    if (!x_.Points())
        return false;
    // A double-click the desktop lost leaves the caption as it was; the
    // screen is then read while it stays, with no more of the delay spent.
    const auto [x, y] = Middle(geometry);
    x_.DoubleClickAt(x, y);
    std::string caption;
    PollUntil(
        [&] {
            caption = x_.WindowName(window);
            return !caption.empty() && caption != name;
        },
        2);
    return caption == PausedCaption;
}

void PictureCheck::Resume(const std::string& window, const WindowGeometry& geometry)
{
    // The pause's caption stays until the pass the resume arms begins, 100
    // ms later; a double-click lost leaves it for good.
    std::string caption = PausedCaption;
    for (int attempt = 0; attempt < 3 && caption == PausedCaption; ++attempt) {
        const auto [x, y] = Middle(geometry);
        x_.DoubleClickAt(x, y);
        PollUntil(
            [&] {
                caption = x_.WindowName(window);
                return !caption.empty() && caption != PausedCaption;
            },
            5);
    }
    x_.ParkPointer();
    // Then the pass itself: once it is done the cycle waits its whole delay.
    const std::regex done(PictureDone + "|" + ReversalDone);
    EXPECT_TRUE(PollUntil([&] { return std::regex_search(x_.WindowName(window), done); }, 60))
        << "no pass followed the resume: " << x_.WindowName(window);
}

PictureCheck::Shown PictureCheck::Compare(const std::string& window, const std::string& name,
                                          const std::vector<std::uint8_t>& digits, bool inverted)
{
    const WindowGeometry geometry = x_.Geometry(window);
    const int start = StartOf(name);
    const bool paused = Pause(window, geometry, name);
    x_.ParkPointer();
    // Paused, the picture stays until a new size replaces it; running, until
    // the next pass does.
    const auto stays = [&] {
        const std::string caption = x_.WindowName(window);
        return caption == name || (paused && caption == PausedCaption);
    };
    // The window is measured again for each look: a Wayland compositor
    // takes a caption at once, and the size of the picture it names with
    // the frame that shows it.
    WindowGeometry shownAt = geometry;
    int wrong = -1;
    for (int attempt = 0; attempt < 50 && wrong != 0 && stays(); ++attempt) {
        shownAt = x_.Geometry(window);
        wrong = Mismatches(x_.Grab(), shownAt, digits, start, inverted);
    }
    const Shown shown = wrong == 0 ? Shown::Exact : stays() ? Shown::Wrong : Shown::Replaced;
    if (paused)
        Resume(window, geometry);
    if (shown == Shown::Wrong)
        ADD_FAILURE() << wrong << " pixels wrong: " << name << " at " << shownAt.x << "," << shownAt.y << " "
                      << shownAt.width << "x" << shownAt.height;
    return shown;
}

std::string PictureCheck::ExpectPicture(const std::string& pattern, const std::vector<std::uint8_t>& digits,
                                        bool inverted, const std::string& previous)
{
    std::string window;
    const std::string name = WaitForCaption(pattern, previous, window);
    if (!window.empty()) {
        EXPECT_EQ(Compare(window, name, digits, inverted), Shown::Exact) << name << " was replaced before it showed";
    }
    return name;
}

std::string PictureCheck::ExpectSettledPicture(const std::string& pattern, const std::vector<std::uint8_t>& digits,
                                               bool inverted, const std::string& previous)
{
    std::string name = previous, window;
    for (int picture = 0; picture < 5; ++picture) {
        name = WaitForCaption(pattern, name, window);
        if (window.empty() || Compare(window, name, digits, inverted) != Shown::Replaced)
            return name;
    }
    ADD_FAILURE() << "five pictures in a row were replaced before they showed; the last: " << name;
    return name;
}
