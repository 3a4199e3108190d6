// SPDX-License-Identifier: MIT
#pragma once

// The configuration dialog: the delay, random or typed starting digit, and a
// maximized main window or an explicit client size. Its own code only shows
// and enables the field of the choice made, and ends the modal loop with
// 1 ("Okay"), 2 ("Cancel") or 3 ("Exit"). The flow in the main window's key
// handler fills the size fields, shows it and applies what it holds.

#include "toolkit/forms/Form.h"
#include "toolkit/forms/MaskEdit.h"

class TForm2 : public TForm {
public:
    TForm2();

    TLabel Label1;
    TButton Button1;
    TButton Button2;
    TRadioGroup RadioGroup1;
    TRadioGroup RadioGroup2;
    TMaskEdit MaskEdit1;
    TLabel Label2;
    TLabel Label3;
    TMaskEdit MaskEdit2;
    TLabel Label4;
    TMaskEdit MaskEdit3;
    TButton Button3;
    TCheckBox CheckBox1;

    void Button1Click();
    void RadioGroup2Click();
    void Button2Click();
    void Button3Click();
    void CheckBox1Click();
};
