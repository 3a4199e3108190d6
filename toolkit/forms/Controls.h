// SPDX-License-Identifier: MIT
#pragma once

// The dialog's controls: labels, push buttons, radio groups and a check box
// (the masked entry field has a file of its own), placed at fixed positions
// on their form. Positions and sizes are in the form's layout pixels.

#include "toolkit/forms/Form.h"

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

class TControl : public Focusable {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    void SetFocus();
    // The character height of the control's font, in pixels.
    void SetFontHeight(int pixels);

    QWidget* FocusWidget() const override { return widget_; }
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
    // The control the label names: a screen reader says the label's text for
    // it. The focus stays where it is; a label without an accelerator never
    // moves it.
    void SetFocusControl(const TControl& control);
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
    TRadioGroup(TForm& owner, const std::string& caption, std::initializer_list<const char*> items, int left, int top,
                int width, int height);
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

// The keyboard's tab order across a form's controls.
void SetTabOrder(std::initializer_list<const TControl*> controls);
