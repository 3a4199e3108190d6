// SPDX-License-Identifier: MIT
#pragma once

// The real program on one desktop, and what a person does with it: the main
// window, the dialog opened with ESC, its fields and buttons, and the
// pictures that follow.

#include "tests/checks/PictureCheck.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/DialogOnScreen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class DesktopFixture : public testing::Test {
protected:
    explicit DesktopFixture(Desktop desktop, int screenWidth = ScreenWidth, int screenHeight = ScreenHeight,
                            const DesktopOptions& options = {})
        : x_(desktop, screenWidth, screenHeight, options), check_(x_)
    {
    }

    void Start(const std::vector<std::string>& arguments = {}, const std::vector<std::string>& environment = {})
    {
        digits_ = check_.Digits(folder_.path().toStdString());
        x_.StartProgram(folder_.path().toStdString(), arguments, environment);
        main_ = x_.WaitForWindow(PictureDone);
    }

    WindowGeometry Main() { return x_.Geometry(main_); }

    // ESC over the main window; the dialog's client area.
    WindowGeometry OpenDialog()
    {
        const OpenedDialog dialog = ::OpenDialog(x_, Main());
        dialog_ = dialog.window;
        return dialog.geometry;
    }

    void Press(const WindowGeometry& dialog, Spot spot) { ::Press(x_, dialog, spot); }
    void TypeInto(const WindowGeometry& dialog, Spot field, int value) { ::TypeInto(x_, dialog, field, value); }

    bool DialogShows() { return x_.WindowShows(DialogTitlePattern); }

    // After a change the window manager makes on its own, which may come as
    // more than one size: the exact picture the window settles on.
    std::string ExpectSettledPicture(const std::string& previous)
    {
        return check_.ExpectSettledPicture(PictureDone, digits_, false, previous);
    }

    // The window manager's restore: an exact picture at the size `before`.
    std::string ExpectRestoredTo(const WindowGeometry& before, const std::string& previous)
    {
        x_.SetMaximizedByFrame(main_, false);
        const std::string caption = ExpectSettledPicture(previous);
        const WindowGeometry restored = Main();
        EXPECT_EQ(restored.width, before.width);
        EXPECT_EQ(restored.height, before.height);
        ExpectInsideTheScreen(restored);
        return caption;
    }

    // A point of the main window outside the dialog.
    std::pair<int, int> BesideTheDialog(const WindowGeometry& window, const WindowGeometry& dialog)
    {
        for (const auto& [x, y] :
             {std::pair(window.x + 10, window.y + 10), std::pair(window.x + window.width - 10, window.y + 10),
              std::pair(window.x + 10, window.y + window.height - 10),
              std::pair(window.x + window.width - 10, window.y + window.height - 10)})
            if (x < dialog.x || x >= dialog.x + dialog.width || y < dialog.y || y >= dialog.y + dialog.height)
                return {x, y};
        return {window.x + 10, window.y + 10};
    }

    // The next complete picture after the caption `previous`: exact on screen.
    std::string ExpectNewPicture(const std::string& previous)
    {
        return check_.ExpectPicture(PictureDone, digits_, false, previous);
    }

    void ExpectInsideTheScreen(const WindowGeometry& window)
    {
        EXPECT_GE(window.x, 0);
        EXPECT_GE(window.y, 0);
        EXPECT_LE(window.x + window.width, ScreenWidth);
        EXPECT_LE(window.y + window.height, ScreenHeight);
    }

    QTemporaryDir folder_;
    DesktopSession x_;
    PictureCheck check_;
    std::vector<std::uint8_t> digits_;
    std::string main_, dialog_;
};
