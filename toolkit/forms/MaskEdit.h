// SPDX-License-Identifier: MIT
#pragma once

#include "toolkit/forms/Controls.h"

#include <string>

class MaskEditWidget;

// A row of places, each a digit or a blank, edited in place: a typed digit
// overwrites the place at the caret and moves it on, deleting blanks a place,
// places never shift, and any other character is refused with a beep. No
// digit is typed past the last place, even into a longer written text.
// Backspace and Delete blank places, cut copies the selection and blanks it;
// a paste (keys or middle button) is typed in turn when the pasted text is
// all digits and refused whole with the beep otherwise. Every other way of
// editing a line edit (word and line deletes, undo and redo, drag and drop,
// the context menu) changes nothing, and an input method's committed text
// counts as typed keys. The field always shows exactly its places.
// Text reads the places back without the blanks after the last digit; a text
// written by the program is placed from the first place, and one longer than
// the field is kept and shown whole.
class TMaskEdit final : public TControl {
public:
    TMaskEdit(TForm& owner, int places, int left, int top, int width, int height);
    std::string Text() const;
    void SetText(const std::string& text);

private:
    MaskEditWidget* edit_;
};
