// SPDX-License-Identifier: MIT
#include "toolkit/forms/Controls.h"

#include "toolkit/forms/Fonts.h"
#include "toolkit/forms/Latin1.h"
#include "toolkit/loop/EventLoop.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Wraps Qt widgets as the form's controls: TControl places a widget on the owner's form and
// handles visibility, focus and font, while the derived classes pass user clicks to OnClick
// through the event loop's Dispatch. State set from code reaches the same handler, but only when
// it changes. The radio group also keeps its own index and moves its tab stop along with it.
class LabelWidget final : public QLabel {
public:
    explicit LabelWidget(const QString& caption) : QLabel(caption) { }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // SetFontHeight leads here: a new font changes the text's extent, so the label must be
        // measured again.
        if (event->type() == QEvent::FontChange)
            adjustSize();
    }
};

class ButtonWidget final : public QPushButton {
public:
    ButtonWidget(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
    {
        // Keeps a surrounding dialog from making this its Enter button; keyPressEvent handles
        // Enter for the focused button instead.
        setAutoDefault(false);
        setDefault(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

TControl::TControl(TForm& owner, QWidget* widget, int left, int top, int width, int height) : widget_(widget)
{
    widget->setParent(owner.Widget());
    widget->setGeometry(left, top, width, height);
}

// The form's widget is the Qt parent and may have deleted this one already; the QPointer is then
// null and the delete does nothing.
TControl::~TControl() { delete widget_.data(); }

void TControl::SetVisible(bool visible)
{
    // Kept apart from the widget's own state, which Qt reports as not visible while the form is
    // hidden.
    visible_ = visible;
    widget_->setVisible(visible);
}

bool TControl::Enabled() const { return widget_->isEnabled(); }

void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

void TControl::SetFocus() { FocusWidget()->setFocus(); }

void TControl::SetFontHeight(int pixels) { SetWidgetFontHeight(*widget_, pixels); }

TLabel::TLabel(TForm& owner, const std::string& caption, int left, int top, int width, int height)
    : TControl(owner, new LabelWidget(Latin1(caption)), left, top, width, height)
{
    // Replaces the width and height just passed to TControl; the position stays.
    Widget()->adjustSize();
}

void TLabel::SetFocusControl(const TControl& control)
{
    static_cast<QLabel*>(Widget())->setBuddy(control.FocusWidget());
}

TButton::TButton(TForm& owner, const std::string& caption, int left, int top, int width, int height)
    : TControl(owner, new ButtonWidget(Latin1(caption), nullptr), left, top, width, height)
{
    // OnClick is read at each click, so a handler may be assigned or replaced after construction.
    QObject::connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked,
                     [this] { EventLoop::Current().Dispatch(OnClick); });
}

// Takes the same path as a user's click, through the clicked signal; a disabled button ignores it.
void TButton::Click() { static_cast<QPushButton*>(Widget())->click(); }

TCheckBox::TCheckBox(TForm& owner, const std::string& caption, int left, int top, int width, int height)
    : TControl(owner, new QCheckBox(Latin1(caption)), left, top, width, height), box_(static_cast<QCheckBox*>(Widget()))
{
    QObject::connect(box_, &QCheckBox::clicked, [this] { EventLoop::Current().Dispatch(OnClick); });
}

bool TCheckBox::Checked() const { return box_->isChecked(); }

void TCheckBox::SetChecked(bool checked)
{
    if (checked == box_->isChecked())
        return;
    box_->setChecked(checked);
    // Qt emits clicked for user clicks but not for setChecked, so the handler is run here, and
    // only once.
    EventLoop::Current().Dispatch(OnClick);
}

TRadioGroup::TRadioGroup(TForm& owner, const std::string& caption, std::initializer_list<const char*> items, int left,
                         int top, int width, int height)
    : TControl(owner, new QGroupBox(Latin1(caption)), left, top, width, height)
{
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(6, 0, 0, 0);
    layout->setSpacing(0);
    group_ = new QButtonGroup(Widget());
    // Ids count from 0 in item order, so a button's id is its ItemIndex.
    int id = 0;
    for (const char* item : items) {
        auto* button = new QRadioButton(QString::fromLatin1(item));
        layout->addWidget(button);
        group_->addButton(button, id++);
    }
    QObject::connect(group_, &QButtonGroup::idClicked, [this](int index) {
        // Set before the dispatch, so that the handler already reads the new ItemIndex.
        itemIndex_ = index;
        UpdateTabStop();
        EventLoop::Current().Dispatch(OnClick);
    });
}

void TRadioGroup::UpdateTabStop()
{
    // ClickFocus keeps the unselected items reachable by mouse while Tab passes over them.
    for (QAbstractButton* button : group_->buttons())
        button->setFocusPolicy(group_->id(button) == itemIndex_ ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index == itemIndex_)
        return;
    if (QAbstractButton* button = group_->button(index))
        button->setChecked(true);
    itemIndex_ = index;
    UpdateTabStop();
    EventLoop::Current().Dispatch(OnClick);
}

QWidget* TRadioGroup::FocusWidget() const
{
    QAbstractButton* checked = group_->checkedButton();
    // With nothing selected, the first item stands in for the group in SetFocus and Focused.
    return checked ? checked : group_->button(0);
}

std::vector<QWidget*> TRadioGroup::TabStops() const
{
    // Lists the unselected items too: the selection may move later, and the tab order then still
    // holds.
    std::vector<QWidget*> stops;
    for (QAbstractButton* button : group_->buttons())
        stops.push_back(button);
    return stops;
}

void SetTabOrder(std::initializer_list<const TControl*> controls)
{
    // Carries over from one control to the next: a button followed by a two-item group links
    // button to item 0, then item 0 to item 1.
    QWidget* previous = nullptr;
    for (const TControl* control : controls)
        for (QWidget* stop : control->TabStops()) {
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
}
