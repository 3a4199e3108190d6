// SPDX-License-Identifier: MIT
// A form's design-time settings in the old library's terms: its colour, an
// RGB one or the desktop's window colour; its font by name and character
// height, which its controls take unless they set their own, with a font of
// the same metrics standing in for one that is missing; and the control that
// has the focus when the form first shows.

#include "tests/support/VirtualClock.h"
#include "toolkit/Application.h"
#include "toolkit/forms/Controls.h"
#include "toolkit/forms/Form.h"
#include "toolkit/forms/StringGrid.h"

#include <QFontInfo>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class FormDesignTest : public testing::Test {
protected:
    FormDesignTest() { application_.UseClock(std::make_unique<VirtualClock>()); }

    TApplication application_;
};

// What the form shows where no control lies.
QRgb ShownAtTopLeft(TForm& form)
{
    form.Widget()->resize(40, 30);
    return form.Widget()->grab().toImage().pixel(1, 1);
}

TEST_F(FormDesignTest, TheFormShowsItsColour)
{
    struct Case {
        const char* what;
        TColor color;
        std::function<QRgb(const TForm&)> shown;
    };
    const Case cases[] = {
        {"black", clBlack, [](const TForm&) { return qRgb(0, 0, 0); }},
        {"an RGB colour", 0xff336699u, [](const TForm&) { return qRgb(0x33, 0x66, 0x99); }},
        // Not the palette's colour for windows, which a form shows by default.
        {"the desktop's window colour", clWindow,
         [](const TForm& form) { return form.Widget()->palette().color(QPalette::Base).rgb(); }},
    };
    for (const Case& c : cases) {
        TForm form;
        form.SetColor(c.color);
        EXPECT_EQ(ShownAtTopLeft(form), c.shown(form)) << c.what;
    }
    TForm plain;
    EXPECT_NE(plain.Widget()->palette().color(QPalette::Base), plain.Widget()->palette().color(QPalette::Window))
        << "this style tells the two apart";
}

TEST_F(FormDesignTest, ControlsTakeTheFormsFontUnlessTheySetTheirOwnHeight)
{
    TForm form;
    TButton button(form, "Okay", 0, 40, 97, 41);
    TLabel label(form, "Select parameters", 0, 0, 151, 24);
    form.SetFontName("MS Sans Serif");
    form.SetFontHeight(11);
    label.SetFontHeight(19);

    EXPECT_EQ(button.Widget()->font().family(), "MS Sans Serif");
    EXPECT_EQ(button.Widget()->font().pixelSize(), 11);
    EXPECT_EQ(label.Widget()->font().family(), "MS Sans Serif");
    EXPECT_EQ(label.Widget()->font().pixelSize(), 19);
    // The old library's sans serif font is not there; one of its metrics is.
    EXPECT_EQ(QFontInfo(button.Widget()->font()).family(), "Liberation Sans");
}

TEST_F(FormDesignTest, TheActiveControlHasTheFocusAtTheFirstShow)
{
    struct Case {
        const char* what;
        bool activeIsGrid;
    };
    for (const Case& c : {Case{"a button", false}, Case{"the grid", true}}) {
        TForm form;
        TButton first(form, "Okay", 0, 0, 97, 41);
        TButton second(form, "Cancel", 0, 50, 97, 41);
        TStringGrid grid(form, 20, 20, 20, 20);
        if (c.activeIsGrid)
            form.SetActiveControl(&grid);
        else
            form.SetActiveControl(&second);
        form.SetVisible(true);
        EXPECT_EQ(form.Widget()->focusWidget(), c.activeIsGrid ? grid.Widget() : second.Widget()) << c.what;
    }
}

} // namespace
