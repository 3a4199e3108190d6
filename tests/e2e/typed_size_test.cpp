// SPDX-License-Identifier: MIT
// Typed sizes that the window manager grants, adjusts or refuses, and where
// the dialog opens, on the bare X server, under openbox, metacity and i3,
// and under weston. I3 keeps a tiled window at its tile's size and refuses
// every typed size. Metacity keeps a window inside the work area: a size larger
// than the screen is adjusted to the largest it allows, and asked again it
// is refused whole, with no answer at all. Whatever size the window gets,
// the program works with that size: the picture fills it exactly, the dialog
// shows it, and the caption counts its lines. After every size the dialog
// opens whole and on the screen, at its own client size.

#include "tests/desktop/TitleSpy.h"
#include "tests/e2e/DesktopFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>

namespace {

struct TypedSize {
    int width, height;
};

// One after the other: larger than the screen, twice (adjusted to the work
// area, then refused where the window is already at its largest); as wide as
// the work area but too high; far off the screen; a size that fits anywhere;
// the smallest.
constexpr TypedSize Typed[] = {{2000, 999}, {2000, 999}, {1274, 999}, {9999, 999}, {640, 480}, {1, 1}};

class TypedSizeTest : public DesktopFixture, public testing::WithParamInterface<Desktop> {
protected:
    TypedSizeTest() : DesktopFixture(GetParam()) { }

    bool OnX() const { return GetParam() != Desktop::Weston; }
    bool Tiled() const { return GetParam() == Desktop::I3; }

    bool OnTheScreen(const WindowGeometry& window) const
    {
        return window.x >= 0 && window.y >= 0 && window.x + window.width <= ScreenWidth
               && window.y + window.height <= ScreenHeight;
    }

    // The number a size field of the open dialog shows, copied from it
    // through the clipboard (on X).
    int FieldValue(const WindowGeometry& dialog, Spot field)
    {
        RunCommand({"sh", "-c", "printf none | xclip -selection clipboard >/dev/null 2>&1"}, x_.Display());
        Press(dialog, field);
        x_.Key("ctrl+a");
        x_.Key("ctrl+c");
        std::string text;
        PollUntil(
            [&] {
                text = RunCommand({"xclip", "-o", "-selection", "clipboard"}, x_.Display()).output;
                return !text.empty() && text != "none";
            },
            10);
        const std::size_t digit = text.find_first_of("0123456789");
        return digit == std::string::npos ? -1 : std::stoi(text.substr(digit));
    }

    // The line counts of the "setting pixels on line N of M" captions seen.
    // A picture is painted in a few milliseconds and its captions replaced
    // as fast, so the spy sees some of them, or none.
    static std::vector<int> LinesCounted(const std::vector<std::string>& titles)
    {
        static const std::regex counting("on line [0-9]+ of ([0-9]+)\\)");
        std::vector<int> lines;
        for (const std::string& title : titles)
            if (std::smatch match; std::regex_search(title, match, counting))
                lines.push_back(std::stoi(match[1]));
        return lines;
    }

    // The dialog opened over the main window: whole, on the screen, and at
    // its own client size; on X its fields show the main window's client
    // size.
    WindowGeometry OpenAndCheckDialog()
    {
        const WindowGeometry dialog = OpenDialog();
        EXPECT_EQ(dialog.width, DialogClientWidth);
        EXPECT_EQ(dialog.height, DialogClientHeight);
        EXPECT_TRUE(OnTheScreen(dialog)) << "the dialog at " << dialog.x << "," << dialog.y;
        if (OnX() && OnTheScreen(dialog)) {
            const WindowGeometry window = Main();
            EXPECT_EQ(FieldValue(dialog, WidthField), window.width - 2 * Band);
            EXPECT_EQ(FieldValue(dialog, HeightField), window.height - 2 * Band);
        }
        return dialog;
    }
};

TEST_P(TypedSizeTest, ThePictureTheDialogAndTheCaptionFollowTheSizeTheWindowGets)
{
    Start();
    std::string caption = check_.ExpectPicture(PictureDone, digits_, false);
    const WindowGeometry tile = Main();
    for (const TypedSize typed : Typed) {
        SCOPED_TRACE("typed " + std::to_string(typed.width) + " x " + std::to_string(typed.height));
        const WindowGeometry dialog = OpenAndCheckDialog();
        if (!OnTheScreen(dialog))
            return; // nothing more can be typed into it
        TypeInto(dialog, WidthField, typed.width);
        TypeInto(dialog, HeightField, typed.height);
        std::optional<TitleSpy> titles;
        if (OnX())
            titles.emplace(x_.Display(), main_);
        Press(dialog, Okay);

        // A new picture; where the window lies on the screen, exact for the
        // size the window has, followed to the last where the window
        // manager sends more than one size.
        const std::regex done(PictureDone);
        std::string shown;
        EXPECT_TRUE(PollUntil(
            [&] {
                shown = x_.WindowName(main_);
                return shown != caption && std::regex_search(shown, done);
            },
            60))
            << "still " << shown;
        // A Wayland compositor takes the new title at once and the window's
        // new size with the frame that brings it, which a busy machine
        // shows later: where the size the window gets is known, it is
        // waited for before the window is measured.
        const bool granted = typed.width >= 100 && typed.width + 2 * Band <= 1000 && typed.height + 2 * Band <= 900;
        PollUntil([&] {
            const WindowGeometry now = Main();
            return Tiled() ? now == tile
                           : !granted || (now.width == typed.width + 2 * Band && now.height == typed.height + 2 * Band);
        });
        if (OnTheScreen(Main()))
            shown = ExpectSettledPicture(caption);
        caption = shown;
        const WindowGeometry window = Main();
        if (Tiled()) {
            EXPECT_EQ(window, tile);
        } else if (granted) {
            EXPECT_EQ(window.width, typed.width + 2 * Band);
            EXPECT_EQ(window.height, typed.height + 2 * Band);
        }
        if (GetParam() == Desktop::Metacity) {
            EXPECT_TRUE(OnTheScreen(window)) << "metacity keeps windows inside the work area";
        }
        if (titles) {
            const std::vector<int> counted = LinesCounted(titles->Titles());
            const auto wrong = std::count_if(counted.begin(), counted.end(),
                                             [&](int lines) { return lines != window.height - 2 * Band; });
            EXPECT_EQ(wrong, 0) << "of " << counted.size() << " captions that count lines, the first says "
                                << counted.front() << " for a client area " << window.height - 2 * Band << " high";
        }
    }
    OpenAndCheckDialog();
}

INSTANTIATE_TEST_SUITE_P(Desktops, TypedSizeTest,
                         testing::Values(Desktop::BareX, Desktop::Openbox, Desktop::Metacity, Desktop::I3,
                                         Desktop::Weston),
                         NameOfDesktop());

} // namespace
