// SPDX-License-Identifier: MIT
#include "tests/cycle/CycleFixture.h"

#include "support/ExpectedPicture.h"
#include "support/FoldedDigits.h"

#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

// Gives the cycle and dialog tests their shared tools: a timer log, ways to open and answer the
// dialog, simulated clicks and keys, and expected and shown pixels. Opening the dialog blocks
// until it closes, so the test's function is handed to AnswerDialog first and runs inside the
// modal loop. Finish then closes the dialog as that function asks and reads the result. The
// helpers reach the program through the globals Form1, Form2 and Application, which have to exist
// before they are called.
void PrintTo(Close how, std::ostream* os)
{
    // Indexed by the enumerator's value, so the order must match Close: Frame is 3 and gives
    // "Frame". A new enumerator needs its name here, or the read runs past the array.
    const char* const names[] = {"Okay", "Cancel", "Exit", "Frame", "AsIs"};
    *os << names[static_cast<int>(how)];
}

void CycleTest::RecordTimerEvents()
{
    const std::pair<TTimer*, int> timers[] = {{&Form1->Timer1, 1}, {&Form1->Timer2, 2}};
    for (const auto& [timer, number] : timers) {
        // Wraps whatever handler is set at this moment, held by copy, so the program's own handler
        // still runs. A second call would wrap the wrapper and log an event twice.
        timer->OnTimer = [this, handler = timer->OnTimer, number = number] {
            events_.emplace_back(Now(), number);
            handler();
        };
    }
}

namespace {

// Closes the dialog as the test said; a dialog left open would never let
// the test go on, so that is a failure that closes it with "Cancel".
int Finish(TForm2& dialog, Close how)
{
    switch (how) {
    case Close::Okay: Click(dialog.Button1); break;
    case Close::Cancel: Click(dialog.Button2); break;
    case Close::Exit: Click(dialog.Button3); break;
    case Close::Frame: dialog.Widget()->close(); break;
    case Close::AsIs: break;
    }
    // AsIs relies on the test's function having closed the dialog already; 0 here means that no
    // result was set.
    if (dialog.ModalResult() == 0) {
        ADD_FAILURE() << "the dialog was left open";
        return 2;
    }
    return dialog.ModalResult();
}

} // namespace

bool CycleTest::Configure(std::function<Close(TForm2&)> act, Qt::KeyboardModifiers modifiers)
{
    // focusWidget is null when no child has had the focus; the window itself then gets the key.
    QWidget* target = Form1->Widget()->focusWidget();
    return ConfigureFrom(target ? target : Form1->Widget(), std::move(act), modifiers);
}

bool CycleTest::ConfigureFrom(QWidget* target, std::function<Close(TForm2&)> act, Qt::KeyboardModifiers modifiers)
{
    auto shown = std::make_shared<bool>(false);
    AnswerDialog([shown, act = std::move(act)](TForm2& dialog) {
        *shown = true;
        return Finish(dialog, act(dialog));
    });
    ReleaseKeyIn(target, Qt::Key_Escape, modifiers);
    return *shown;
}

int CycleTest::ShowDialog(std::function<Close(TForm2&)> act)
{
    AnswerDialog([act = std::move(act)](TForm2& dialog) { return Finish(dialog, act(dialog)); });
    return Form2->ShowModal();
}

bool CycleTest::DialogOpensOnRelease(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers)
{
    auto opened = std::make_shared<bool>(false);
    QTimer::singleShot(0, [opened] {
        if (Form2 && Form2->Modal()) {
            *opened = true;
            Form2->SetModalResult(2);
        }
    });
    ReleaseKeyIn(target, qtKey, modifiers);
    // Without a dialog the check runs here and finds nothing to close.
    Application->ProcessMessages();
    return *opened;
}

QAbstractButton* Item(const TRadioGroup& group, int item)
{
    // Items count from 0 in the order the buttons were created; a number past the end gives null,
    // which callers use to end their loops.
    const QList<QRadioButton*> items = group.Widget()->findChildren<QRadioButton*>();
    return item < items.size() ? items[item] : nullptr;
}

void Pick(TRadioGroup& group, int item)
{
    QAbstractButton* button = Item(group, item);
    ASSERT_NE(button, nullptr);
    // On the round mark, which takes a click whatever the text's width.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, button->height() / 2));
}

void Click(TCheckBox& box)
{
    QTest::mouseClick(box.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, box.Widget()->height() / 2));
}

void Click(TButton& button) { QTest::mouseClick(button.Widget(), Qt::LeftButton); }

void Press(QWidget* widget, int qtKey) { QTest::keyClick(widget, static_cast<Qt::Key>(qtKey)); }

void Type(TMaskEdit& field, std::string_view keys)
{
    static const std::pair<std::string_view, Qt::Key> named[] = {
        {"{Home}", Qt::Key_Home},   {"{End}", Qt::Key_End},    {"{Left}", Qt::Key_Left},
        {"{Right}", Qt::Key_Right}, {"{Del}", Qt::Key_Delete}, {"{BS}", Qt::Key_Backspace},
    };
    field.SetFocus();
    QWidget* widget = field.Widget();
    while (!keys.empty()) {
        bool wasNamed = false;
        for (const auto& [name, key] : named) {
            if (keys.starts_with(name)) {
                QTest::keyClick(widget, key);
                keys.remove_prefix(name.size());
                wasNamed = true;
                break;
            }
        }
        if (wasNamed)
            continue;
        QTest::keyClick(widget, keys.front());
        keys.remove_prefix(1);
    }
}

std::string Shown(const TMaskEdit& field)
{
    // Reads the line edit itself, so trailing blanks stay: "102 " where the field's Text() gives
    // "102".
    return static_cast<const QLineEdit*>(field.Widget())->text().toLatin1().toStdString();
}

// isVisible would be false for everything in a closed dialog; isVisibleTo ignores whether the
// window itself is shown.
bool ShownOn(const TControl& control) { return control.Widget()->isVisibleTo(control.Widget()->window()); }

void SettleWindows()
{
    for (int i = 0; i < 3; ++i)
        Application->ProcessMessages();
}

std::vector<bool> FirstLinePixels(const std::string& digits, int position, int count)
{
    const std::vector<std::uint8_t> values = FoldedDigits(digits).values;
    // Line 0 is laid out alike whatever the width of the picture.
    const ExpectedPicture picture(count, 0);
    std::vector<bool> white;
    for (int i = 0; i < count; ++i)
        white.push_back(picture.LetterAt(i, 0, [&](std::int64_t k) { return values.at(position + k); }) == 'W');
    return white;
}

std::vector<bool> CanvasFirstLine(int count)
{
    std::vector<bool> white;
    // Compares with opaque white, so a pixel of another colour counts as black.
    for (int x = 0; x < count; ++x)
        white.push_back(Form1->StringGrid1.Canvas().Image().pixel(x, 0) == 0xffffffffu);
    return white;
}
