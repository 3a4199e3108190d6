// SPDX-License-Identifier: MIT
#pragma once

// The dialog's controls: labels, push buttons, radio groups, a check box and
// masked entry fields, placed at fixed positions on their form. Positions and
// sizes are in the form's layout pixels.

#include "toolkit/Form.h"

#include <QPointer>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class MaskEditWidget;

class TControl {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    void SetFocus();
    bool Focused() const;
    // The character height of the control's font, in pixels.
    void SetFontHeight(int pixels);

    // The widget that takes the focus for this control.
    virtual QWidget* FocusWidget() const { return widget_; }
    // The widgets the Tab key visits for this control, in order.
    virtual std::vector<QWidget*> TabStops() const { return {widget_}; }
    QWidget* Widget() const { return widget_; }

protected:
    TControl(TForm& owner, QWidget* widget, int left, int top, int width, int height);

private:
    QPointer<QWidget> widget_;
    bool visible_ = true;
};

// A label sizes itself to its text in its font.
class TLabel final : public TControl {
public:
    TLabel(TForm& owner, const std::string& caption, int left, int top, int width, int height);
};

// Enter or the blank on a focused button presses it.
class TButton final : public TControl {
public:
    TButton(TForm& owner, const std::string& caption, int left, int top, int width, int height);
    void Click();
    std::function<void()> OnClick;
};

class TCheckBox final : public TControl {
public:
    TCheckBox(TForm& owner, const std::string& caption, int left, int top, int width, int height);
    bool Checked() const;
    void SetChecked(bool checked); // runs OnClick when the state changes
    std::function<void()> OnClick;

private:
    QCheckBox* box_;
};

// Items in one column; picking an item sets ItemIndex, then runs OnClick.
class TRadioGroup final : public TControl {
public:
    TRadioGroup(TForm& owner, const std::string& caption, std::initializer_list<const char*> items,
                int left, int top, int width, int height);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index); // runs OnClick when the index changes
    std::function<void()> OnClick;
    QWidget* FocusWidget() const override;
    std::vector<QWidget*> TabStops() const override;

private:
    // Tab reaches the group at its selected item only.
    void UpdateTabStop();

    QButtonGroup* group_;
    int itemIndex_ = -1;
};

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
    int Places() const { return places_; }

private:
    MaskEditWidget* edit_;
    int places_;
};

// The keyboard's tab order across a form's controls.
void SetTabOrder(std::initializer_list<const TControl*> controls);
