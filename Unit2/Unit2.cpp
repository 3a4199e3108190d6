// SPDX-License-Identifier: MIT
#include "Unit2/Unit2.h"

#include "app/Icon.h"

TForm2::TForm2()
    : Label1(*this, "Select parameters", 0, 0, 151, 24), Button1(*this, "Okay", 0, 320, 97, 41),
      Button2(*this, "Cancel", 112, 320, 89, 41),
      RadioGroup1(*this, "Delay time", {"10 seconds", "20 seconds", "30 seconds", "60 seconds"}, 8, 48, 153, 81),
      RadioGroup2(*this, "Starting digit", {"Randomly select starting digit", "Specify starting digit"}, 8, 144, 193,
                  65),
      MaskEdit1(*this, 9, 80, 216, 73, 21), Label2(*this, "Starting digit", 8, 216, 58, 13),
      Label3(*this, "Pixels per line", 8, 288, 64, 13), MaskEdit2(*this, 4, 88, 288, 49, 21),
      Label4(*this, "Number of lines", 160, 288, 73, 13), MaskEdit3(*this, 3, 248, 288, 33, 21),
      Button3(*this, "Exit", 216, 320, 81, 41), CheckBox1(*this, "Maximize screen", 16, 248, 153, 25)
{
    SetCaption("Quenbarrow configuration");
    // The controls' bounding box: Label1 at the top left, Button3 at the
    // right edge and the buttons at the bottom, none of them ever hidden.
    SetFixedClientSize(297, 361);
    SetIcon(QuenbarrowIcon());
    SetFontName("MS Sans Serif");
    SetFontHeight(11);
    SetColor(clWindow);
    Label1.SetFontHeight(19);
    CheckBox1.SetFontHeight(13);

    RadioGroup1.SetItemIndex(0);
    RadioGroup2.SetItemIndex(0);
    MaskEdit1.SetText("1");
    // A screen reader names each field by the label before it.
    Label2.SetFocusControl(MaskEdit1);
    Label3.SetFocusControl(MaskEdit2);
    Label4.SetFocusControl(MaskEdit3);
    // The state the two handlers give the choices selected at start.
    RadioGroup2Click();
    CheckBox1Click();

    SetTabOrder(
        {&Button1, &Button2, &RadioGroup1, &RadioGroup2, &MaskEdit1, &MaskEdit2, &MaskEdit3, &Button3, &CheckBox1});
    SetActiveControl(&RadioGroup1);

    Button1.OnClick = [this] { Button1Click(); };
    Button2.OnClick = [this] { Button2Click(); };
    Button3.OnClick = [this] { Button3Click(); };
    RadioGroup2.OnClick = [this] { RadioGroup2Click(); };
    CheckBox1.OnClick = [this] { CheckBox1Click(); };
}

void TForm2::Button1Click() { SetModalResult(1); }

void TForm2::Button2Click() { SetModalResult(2); }

void TForm2::Button3Click() { SetModalResult(3); }

void TForm2::RadioGroup2Click()
{
    switch (RadioGroup2.ItemIndex()) {
    case 0:
        Label2.SetVisible(false);
        MaskEdit1.SetVisible(false);
        MaskEdit1.SetEnabled(false);
        break;
    case 1:
        Label2.SetVisible(true);
        MaskEdit1.SetVisible(true);
        MaskEdit1.SetEnabled(true);
        break;
    default: break;
    }
}

void TForm2::CheckBox1Click()
{
    const bool explicitSize = !CheckBox1.Checked();
    MaskEdit2.SetVisible(explicitSize);
    MaskEdit2.SetEnabled(explicitSize);
    MaskEdit3.SetVisible(explicitSize);
    MaskEdit3.SetEnabled(explicitSize);
    Label3.SetVisible(explicitSize);
    Label4.SetVisible(explicitSize);
}
