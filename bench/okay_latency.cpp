// SPDX-License-Identifier: MIT
// How long a typed size takes to show: from the click on "Okay" to the
// caption of the finished picture, on each desktop, for a size every window
// manager grants, one the work area limits, the same again (refused whole
// where the window is at its largest), and one limited in height only.
// On X the finished caption's time is when the window's title change
// reached xprop; under weston, when the query that found it began. Medians
// of the runs asked for, in milliseconds; QUENBARROW_PROGRAM_UNDER_TEST
// names another build of the program to measure.
//
//   quenbarrow-okay-latency [runs] [BareX|Openbox|Metacity|I3|Weston]...

#include "support/Captions.h"
#include "support/Measures.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/DialogOnScreen.h"
#include "tests/desktop/TitleSpy.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Typed {
    int width, height;
};
constexpr Typed Sizes[] = {{640, 480}, {2000, 999}, {2000, 999}, {1274, 999}};

// One run: the program started afresh, each size typed in turn; the time
// each took.
std::vector<double> Run(Desktop desktop)
{
    DesktopSession x(desktop);
    QTemporaryDir folder;
    RunCommand({QUENBARROW_DIGITS_TOOL, folder.filePath("QUENBARROW.DIG").toStdString()});
    x.StartProgram(folder.path().toStdString());
    const std::string main = x.WaitForWindow(PaintedCaptionPattern);
    const std::regex done(PaintedCaptionPattern);
    std::vector<double> times;
    for (const Typed typed : Sizes) {
        const WindowGeometry dialog = OpenDialog(x, x.Geometry(main)).geometry;
        TypeInto(x, dialog, WidthField, typed.width);
        TypeInto(x, dialog, HeightField, typed.height);
        // On X the title's changes are followed as they come; a compositor's
        // windows are asked of it again and again.
        std::optional<TitleSpy> titles;
        if (!x.Wayland())
            titles.emplace(x.Display(), main);
        // From the click on Okay, the pointer already there, to a finished
        // picture other than the one behind the dialog.
        x.MoveTo(dialog.x + Okay.x, dialog.y + Okay.y);
        const std::string caption = x.WindowName(main);
        const auto okay = std::chrono::steady_clock::now();
        Press(x, dialog, Okay);
        const auto finished = [&](const std::string& text) { return text != caption && std::regex_search(text, done); };
        auto shown = okay;
        PollUntil(
            [&] {
                if (!titles) {
                    shown = std::chrono::steady_clock::now();
                    return finished(x.WindowName(main));
                }
                for (const TitleSpy::Title& title : titles->TimedTitles())
                    if (title.seen > okay && finished(title.text)) {
                        shown = title.seen;
                        return true;
                    }
                return false;
            },
            30);
        times.push_back(std::chrono::duration<double, std::milli>(shown - okay).count());
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::map<std::string, Desktop> named;
    for (const DesktopRow& row : Desktops())
        named.emplace(row.name, row.desktop);
    std::vector<std::string> desktops(argv + std::min(argc, 2), argv + argc);
    if (desktops.empty())
        desktops = {"BareX", "Openbox", "Metacity", "Weston"};
    std::printf("%-10s %12s %12s %12s %12s   (ms from Okay to the finished picture's caption)\n", "desktop", "640x480",
                "2000x999", "2000x999", "1274x999");
    for (const std::string& desktop : desktops) {
        std::vector<std::vector<double>> times(std::size(Sizes));
        for (int run = 0; run < runs; ++run) {
            const std::vector<double> one = Run(named.at(desktop));
            for (std::size_t i = 0; i < one.size(); ++i)
                times[i].push_back(one[i]);
        }
        std::printf("%-10s", desktop.c_str());
        for (const std::vector<double>& size : times)
            std::printf(" %12.0f", Median(size));
        std::printf("\n");
    }
    return 0;
}
