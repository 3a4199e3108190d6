// SPDX-License-Identifier: MIT
// Soak on a real desktop: the real program under openbox, driven by random
// keys, clicks, double-clicks, resizes, the window manager's maximize and
// restore, and dialog actions ("Okay" with random choices and sizes,
// "Cancel", closing by the frame) for a few minutes of wall time. Along the
// way: the program never ends by itself, answers every ESC with its dialog,
// keeps its window inside the screen, and every picture its caption calls
// complete is exact on screen, of which there are some. Its resident memory stays flat once the
// largest window has shown a picture. At the end "Exit" ends it with code 0.
//
// QUENBARROW_SOAK_SECONDS sets the length (150 by default) and
// QUENBARROW_SOAK_SEED the seed (1 by default); a failure names both, the
// step and what it did, and the same seed gives the same actions.

#include "support/Measures.h"
#include "tests/checks/PictureCheck.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/DialogOnScreen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <random>
#include <regex>
#include <sys/wait.h>

namespace {

// The largest client sizes the soak asks for: from the window's place at
// start they stay on the screen.
constexpr int MaxWidth = 1100, MaxHeight = 900;

int EnvironmentNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

// The program's resident memory in KiB.
long ResidentKiB(pid_t pid) { return StatusKiB(pid, "VmRSS"); }

// What a step does, as a failure's trace names it: `action` and, for the
// dialog, `way` as the soak draws them.
std::string StepName(int action, int way, bool maximized)
{
    switch (action) {
    case 0: return "a letter key";
    case 1: return "a click";
    case 2: return "a pause and a resume by double-clicks";
    case 3: return "a size set from outside the program";
    case 4: return maximized ? "the window manager's restore from maximized" : "the window manager's maximize";
    }
    switch (way) {
    case 0: return "the dialog, closed by its frame";
    case 1: return "the dialog, \"Cancel\"";
    case 2: return "the dialog, \"Maximize screen\" switched, \"Okay\"";
    }
    return "the dialog, a typed size, \"Okay\"";
}

std::string Joined(const std::deque<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

// What the desktop shows when a step fails: which of the program's windows
// has the keyboard, the main window's caption and what the program said.
std::string DesktopState(DesktopSession& x, const std::string& main)
{
    const std::string focus = x.KeyboardFocus();
    return (focus.empty() ? "none of the program's windows"
                          : "the window " + focus + " named \"" + x.WindowName(focus) + "\"")
           + " has the keyboard; the main window " + main + " is named \"" + x.WindowName(main)
           + "\"; the program said: " + x.ProgramErrors();
}

// Before ESC the main window has the keyboard. A click can land beside it,
// since the window may change its size between the soak's look and its
// click, and openbox then gives the keyboard to a window of its own; a
// person clicks back into the window before pressing ESC, the soak hands it
// back as the window manager's switcher would. Returns whether it had to.
// With another window of the program, ESC would go nowhere a person can
// see: that fails.
bool GiveKeyboardToMain(DesktopSession& x, const std::string& main)
{
    const std::string focus = x.KeyboardFocus();
    if (focus == main)
        return false;
    EXPECT_TRUE(focus.empty()) << "the program's window " << focus << " named \"" << x.WindowName(focus)
                               << "\" has the keyboard";
    RunCommand({"xdotool", "windowactivate", main}, x.Display());
    EXPECT_TRUE(PollUntil([&] { return x.KeyboardFocus() == main; })) << "the main window did not get the keyboard";
    return true;
}

TEST(DesktopSoakTest, RandomUseUnderAWindowManager)
{
    const int seconds = EnvironmentNumber("QUENBARROW_SOAK_SECONDS", 150);
    const int seed = EnvironmentNumber("QUENBARROW_SOAK_SEED", 1);
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    QTemporaryDir folder;
    DesktopSession x(Desktop::Openbox);
    PictureCheck check(x);
    const std::vector<std::uint8_t> digits = check.Digits(folder.path().toStdString());
    x.StartProgram(folder.path().toStdString());
    const std::string main = x.WaitForWindow(PictureDone);
    const std::regex pictureDone(PictureDone), reversalDone(ReversalDone);

    bool largestSeen = false;
    long rssAtLargest = 0, rssHighest = 0;
    int step = 0, pictures = 0, dialogs = 0, keyboardReturns = 0;
    bool maximizeBoxOn = false; // as the dialog opens at start
    // The last steps, with when each began, where the window was and what
    // its caption said, for a failure to name.
    std::deque<std::string> recent;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end && !testing::Test::HasFailure()) {
        ++step;
        const WindowGeometry window = x.Geometry(main);
        const int action = below(10);
        const bool maximized = action == 4 && x.MaximizedByFrame(main);
        const int way = action >= 5 ? below(6) : -1;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": "
                     + StepName(action, way, maximized));
        recent.push_back(
            "\n  step " + std::to_string(step) + " at "
            + std::to_string(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count())
            + " ms: " + StepName(action, way, maximized) + ", the window " + std::to_string(window.width) + "x"
            + std::to_string(window.height) + "+" + std::to_string(window.x) + "+" + std::to_string(window.y) + " \""
            + x.WindowName(main) + "\"");
        if (recent.size() > 12)
            recent.pop_front();
        // The desktop's tools throw when a window does not show: the failure
        // then names the step too.
        try {
            if (action == 0) {
                x.MoveTo(window.x + below(window.width), window.y + below(window.height));
                x.Key(std::string(1, static_cast<char>('a' + below(26))));
            } else if (action == 1) {
                x.ClickAt(window.x + below(window.width), window.y + below(window.height));
            } else if (action == 2) {
                // Pause, then resume.
                x.MoveTo(window.x + below(window.width), window.y + below(window.height));
                RunCommand({"xdotool", "click", "--repeat", "2", "--delay", "50", "1"}, x.Display());
                RunCommand({"xdotool", "click", "--repeat", "2", "--delay", "50", "1"}, x.Display());
            } else if (action == 3) {
                // Sizes that keep the window at its place on the screen.
                RunCommand({"xdotool", "windowsize", main, std::to_string(between(50, MaxWidth)),
                            std::to_string(between(50, MaxHeight))},
                           x.Display());
            } else if (action == 4) {
                x.SetMaximizedByFrame(main, !maximized);
            } else {
                // The dialog, and one of its ways out.
                ++dialogs;
                const bool maximizedAtEscape = x.MaximizedByFrame(main);
                x.MoveTo(window.x + window.width / 2, window.y + window.height / 2);
                x.Key("Escape");
                const std::string dialogWindow = x.WaitForWindow(DialogTitlePattern);
                const WindowGeometry dialog = x.Geometry(dialogWindow);
                if (way == 0) {
                    x.CloseByFrame(dialogWindow);
                } else if (way == 1) {
                    Press(x, dialog, Cancel);
                } else {
                    x.MoveTo(dialog.x + 20, dialog.y + 70);
                    for (int i = below(4); i > 0; --i)
                        x.Key("Down"); // another delay
                    if (way == 2) {
                        Press(x, dialog, MaximizeBox); // on or off
                        maximizeBoxOn = !maximizeBoxOn;
                        // Switched off while the window is maximized, the fields
                        // hold the maximized size, which with the frame of a
                        // normal window lies past the screen's edge: the soak
                        // types a size that keeps the window on the screen.
                        if (!maximizeBoxOn && maximizedAtEscape) {
                            TypeInto(x, dialog, WidthField, between(1, MaxWidth));
                            TypeInto(x, dialog, HeightField, between(1, MaxHeight));
                        }
                    } else {
                        // A typed size, when the fields show.
                        const int width = between(1, MaxWidth), height = between(1, MaxHeight);
                        TypeInto(x, dialog, WidthField, width);
                        TypeInto(x, dialog, HeightField, height);
                    }
                    Press(x, dialog, Okay);
                }
                ASSERT_TRUE(PollUntil([&] { return !x.WindowShows(DialogTitlePattern); }))
                    << "the dialog did not close";
            }
            ASSERT_TRUE(x.ProgramAlive()) << "the program ended";

            // The window stays on the screen once the window manager is done
            // with it: openbox returns a maximized window to normal in two
            // steps, its place first and then its size, and wmctrl does not
            // wait for either; nor does a size the program asks for. The
            // window is done when it reads the same three times running, so
            // that the next step's clicks land where it is, not on a frame
            // it has left. A window that keeps a size past the screen fails.
            WindowGeometry now = x.Geometry(main);
            int sameReads = 0;
            PollUntil(
                [&] {
                    const WindowGeometry before = now;
                    now = x.Geometry(main);
                    sameReads = now == before ? sameReads + 1 : 0;
                    return sameReads >= 2 && now.x >= 0 && now.y >= 0 && now.x + now.width <= ScreenWidth
                           && now.y + now.height <= ScreenHeight;
                },
                5);
            EXPECT_GE(now.x, 0);
            EXPECT_GE(now.y, 0);
            EXPECT_LE(now.x + now.width, ScreenWidth);
            EXPECT_LE(now.y + now.height, ScreenHeight);

            // A picture the caption calls complete is exact on screen.
            const std::string caption = x.WindowName(main);
            const bool picture = std::regex_search(caption, pictureDone);
            bool shownExact = false;
            if (picture || std::regex_search(caption, reversalDone)) {
                x.ParkPointer();
                int wrong = -1;
                for (int attempt = 0; attempt < 20 && wrong != 0 && x.WindowName(main) == caption; ++attempt)
                    wrong = Mismatches(x.Grab(), now, digits, PictureCheck::StartOf(caption), !picture);
                if (x.WindowName(main) == caption) {
                    EXPECT_EQ(wrong, 0) << caption;
                    shownExact = wrong == 0;
                    pictures += shownExact;
                }
            }

            // Resident memory once the largest window (maximized) has shown
            // a whole picture: its canvas, tables and backing store are
            // there then.
            const long rss = ResidentKiB(x.ProgramId());
            if (shownExact && x.MaximizedByFrame(main) && !largestSeen) {
                largestSeen = true;
                rssAtLargest = rss;
            }
            if (largestSeen)
                rssHighest = std::max(rssHighest, rss);
        } catch (const std::exception& error) {
            FAIL() << error.what() << "; " << DesktopState(x, main) << "; the last steps:" << Joined(recent);
        }
    }

    if (testing::Test::HasFailure())
        ADD_FAILURE() << "the last steps:" << Joined(recent);

    // "Exit" ends the program with code 0.
    try {
        keyboardReturns += GiveKeyboardToMain(x, main);
        Press(x, OpenDialog(x, x.Geometry(main)).geometry, Exit);
    } catch (const std::exception& error) {
        FAIL() << "after step " << step << ", \"Exit\": " << error.what() << "; " << DesktopState(x, main)
               << "; the last steps:" << Joined(recent);
    }
    const int status = x.WaitForProgram();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::cout << "seed " << seed << ": " << step << " actions, " << dialogs << " dialogs, " << pictures
              << " pictures exact on screen, the keyboard handed back " << keyboardReturns << " times; resident memory "
              << rssAtLargest << " KiB at the first maximized picture, at most " << rssHighest << " KiB after"
              << std::endl;
    // A soak that found no picture exact has checked nothing on the screen.
    EXPECT_GT(pictures, 0) << "no picture was compared";
    EXPECT_TRUE(largestSeen);
    // Flat: the canvas and the tables are as large as they get once the
    // window has filled the screen; allow for the allocator's slack.
    EXPECT_LE(rssHighest, rssAtLargest + 16 * 1024);
}

} // namespace
