// SPDX-License-Identifier: MIT
// What the user's input does where Qt would otherwise go its own way: every
// way of editing a masked field either follows the field's rules or changes
// nothing, and a held ESC opens the dialog once, on its physical release.

#include "tests/cycle/CycleFixture.h"
#include "toolkit/forms/KeyReleaseFilter.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

class InputTest : public CycleTest {
protected:
    InputTest() { StartWithDigits(PiDigits); }
};

TMaskEdit& Field(TForm2& dialog, int field)
{
    return field == 1 ? dialog.MaskEdit1 : field == 2 ? dialog.MaskEdit2 : dialog.MaskEdit3;
}

// Editing paths other than plain typing, on a field the program wrote.

struct Edit {
    const char* name;
    int field;
    const char* written;
    const char* keys; // typed first, as Type() names them: places the caret
    std::function<void(QWidget*)> act;
    const char* clipboard;
    const char* shown; // every place, blanks included
    const char* readBack;
    const char* clipboardAfter = nullptr; // what a cut left there
};

void PrintTo(const Edit& c, std::ostream* os) { *os << c.name; }

std::function<void(QWidget*)> Keys(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    return [=](QWidget* widget) { QTest::keyClick(widget, key, modifiers); };
}

// Shift+Right over the places from the caret on.
std::function<void(QWidget*)> SelectThen(int places, std::function<void(QWidget*)> then)
{
    return [=](QWidget* widget) {
        for (int i = 0; i < places; ++i)
            QTest::keyClick(widget, Qt::Key_Right, Qt::ShiftModifier);
        then(widget);
    };
}

void MiddleClick(QWidget* widget) { QTest::mouseClick(widget, Qt::MiddleButton, Qt::NoModifier, QPoint(3, 10)); }

void Drop(QWidget* widget, const char* text)
{
    QMimeData data;
    data.setText(QString::fromLatin1(text));
    const QPoint at(3, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
}

void Commit(QWidget* widget, const char* preedit, const char* commit)
{
    QInputMethodEvent event(QString::fromLatin1(preedit), {});
    event.setCommitString(QString::fromLatin1(commit));
    QCoreApplication::sendEvent(widget, &event);
}

const Edit Edits[] = {
    // Deleting shortcuts the line edit knows (on X11 for the first three) change nothing.
    {"CtrlKDeletesNothing", 2, "908", "{Home}", Keys(Qt::Key_K, Qt::ControlModifier), "", "908 ", "908"},
    {"CtrlUDeletesNothing", 2, "908", "{End}", Keys(Qt::Key_U, Qt::ControlModifier), "", "908 ", "908"},
    {"CtrlDDeletesNothing", 2, "908", "{Home}", Keys(Qt::Key_D, Qt::ControlModifier), "", "908 ", "908"},
    {"CtrlHDeletesNothing", 2, "908", "{End}", Keys(Qt::Key_H, Qt::ControlModifier), "", "908 ", "908"},
    {"CtrlWDeletesNothing", 2, "908", "{End}", Keys(Qt::Key_W, Qt::ControlModifier), "", "908 ", "908"},
    {"CtrlBackspaceDeletesNoWord", 2, "908", "{End}", Keys(Qt::Key_Backspace, Qt::ControlModifier), "", "908 ", "908"},
    {"CtrlDeleteDeletesNoWord", 2, "908", "{Home}", Keys(Qt::Key_Delete, Qt::ControlModifier), "", "908 ", "908"},
    {"CtrlZUndoesNothing", 2, "908", "{Home}1", Keys(Qt::Key_Z, Qt::ControlModifier), "", "108 ", "108"},
    {"CtrlYRedoesNothing", 2, "908", "{Home}1",
     [](QWidget* w) {
         QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
         QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
     },
     "", "108 ", "108"},
    {"CtrlShiftZRedoesNothing", 2, "908", "{Home}1",
     [](QWidget* w) {
         QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
         QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
     },
     "", "108 ", "108"},
    // A paste of digits is typed from the caret; any other text is refused whole.
    {"CtrlVTypesTheDigits", 2, "908", "{Home}{Right}", Keys(Qt::Key_V, Qt::ControlModifier), "24", "924 ", "924"},
    {"ShiftInsertTypesTheDigits", 2, "908", "{Home}", Keys(Qt::Key_Insert, Qt::ShiftModifier), "7", "708 ", "708"},
    {"APasteStopsAtTheLastPlace", 2, "908", "{Home}{Right}", Keys(Qt::Key_V, Qt::ControlModifier), "12345", "9123",
     "9123"},
    {"APasteWithALetterIsRefused", 2, "908", "{Home}", Keys(Qt::Key_Insert, Qt::ShiftModifier), "6x2", "908 ", "908"},
    {"APasteWithABlankIsRefused", 2, "908", "{Home}", Keys(Qt::Key_V, Qt::ControlModifier), "6 2", "908 ", "908"},
    {"APasteOverASelectionBlanksTheRest", 2, "1024", "{Home}", SelectThen(3, Keys(Qt::Key_V, Qt::ControlModifier)), "5",
     "5  4", "5  4"},
    // Cut copies the selection and blanks its places.
    {"CtrlXBlanksTheSelection", 2, "1024", "{Home}{Right}", SelectThen(2, Keys(Qt::Key_X, Qt::ControlModifier)), "",
     "1  4", "1  4", "02"},
    {"ShiftDeleteBlanksTheSelection", 2, "1024", "{Home}{Right}",
     SelectThen(2, Keys(Qt::Key_Delete, Qt::ShiftModifier)), "", "1  4", "1  4", "02"},
    // Copying leaves the field as it is.
    {"CtrlCCopies", 2, "1024", "{Home}", SelectThen(2, Keys(Qt::Key_C, Qt::ControlModifier)), "", "1024", "1024", "10"},
    // Mouse, drag and drop, context menu and input methods.
    {"AMiddleClickPastesNoLetters", 2, "908", "{Home}", MiddleClick, "", "908 ", "908"},
    {"ADropIsRefused", 2, "908", "{Home}", [](QWidget* w) { Drop(w, "42"); }, "", "908 ", "908"},
    {"TheContextMenuIsNotOffered", 2, "908", "{Home}",
     [](QWidget* w) {
         QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(3, 10), w->mapToGlobal(QPoint(3, 10)));
         QCoreApplication::sendEvent(w, &event);
     },
     "", "908 ", "908"},
    {"ACommittedTextIsTyped", 2, "908", "{Home}", [](QWidget* w) { Commit(w, "", "4x5"); }, "", "458 ", "458"},
    {"APreeditIsNotShown", 2, "908", "{Home}", [](QWidget* w) { Commit(w, "77", ""); }, "", "908 ", "908"},
};

class EditingTest : public InputTest, public testing::WithParamInterface<Edit> { };

TEST_P(EditingTest, TheFieldShowsAndReadsBackWhatItsRulesAllow)
{
    const Edit& c = GetParam();
    QApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
    // The selection holds a text a middle click must not take.
    QApplication::clipboard()->setText(QStringLiteral("7y3"), QClipboard::Selection);
    std::string shown, readBack;
    ShowDialog([&](TForm2& dialog) {
        TMaskEdit& field = Field(dialog, c.field);
        field.SetText(c.written);
        Type(field, c.keys);
        c.act(field.Widget());
        shown = Shown(field);
        readBack = field.Text();
        return Close::Cancel;
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(readBack, c.readBack);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    if (c.clipboardAfter) {
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.clipboardAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, EditingTest, testing::ValuesIn(Edits),
                         [](const testing::TestParamInfo<Edit>& info) { return info.param.name; });

// Where the window system has a selection, the middle button pastes it by
// the rules of a paste.
TEST_F(InputTest, AMiddleClickPastesTheSelectionsDigits)
{
    if (!QApplication::clipboard()->supportsSelection())
        GTEST_SKIP() << "no selection on this platform";
    QApplication::clipboard()->setText(QStringLiteral("55"), QClipboard::Selection);
    std::string shown;
    ShowDialog([&](TForm2& dialog) {
        dialog.MaskEdit2.SetText("908");
        dialog.MaskEdit2.SetFocus();
        MiddleClick(dialog.MaskEdit2.Widget()); // at the first place
        shown = Shown(dialog.MaskEdit2);
        return Close::Cancel;
    });
    EXPECT_EQ(shown, "558 ");
}

// The place limit binds typing, also when the program wrote a longer text.

struct PlaceLimit {
    const char* name;
    const char* keys;
    const char* shown;
};

void PrintTo(const PlaceLimit& c, std::ostream* os) { *os << c.name; }

class PlaceLimitTest : public InputTest, public testing::WithParamInterface<PlaceLimit> { };

TEST_P(PlaceLimitTest, NoDigitIsTypedPastTheThirdPlaceOfAFourDigitText)
{
    const PlaceLimit& c = GetParam();
    QApplication::clipboard()->setText(QStringLiteral("00"));
    std::string shown, readBack;
    ShowDialog([&](TForm2& dialog) {
        dialog.MaskEdit3.SetText("1175");
        Type(dialog.MaskEdit3, c.keys);
        if (std::string_view(c.name).starts_with("Paste"))
            QTest::keyClick(dialog.MaskEdit3.Widget(), Qt::Key_V, Qt::ControlModifier);
        shown = Shown(dialog.MaskEdit3);
        readBack = dialog.MaskEdit3.Text();
        return Close::Cancel;
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(readBack, c.shown);
}

const PlaceLimit PlaceLimits[] = {
    {"AfterTheThirdPlace", "{Home}{Right}{Right}{Right}0", "1175"},
    {"AtTheEnd", "{End}0", "1175"},
    {"TheThirdPlaceIsOverwritten", "{Home}{Right}{Right}9", "1195"},
    {"TheDigitAfterTheThirdIsNotTaken", "{Home}{Right}{Right}90", "1195"},
    {"PasteStopsAtTheThirdPlace", "{Home}{Right}{Right}", "1105"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlaceLimitTest, testing::ValuesIn(PlaceLimits),
                         [](const testing::TestParamInfo<PlaceLimit>& info) { return info.param.name; });

TEST_F(InputTest, ATallClientsHeightKeepsItsFourDigitsWhenAFourthIsTyped)
{
    ResizeClient(700, 1175);
    ASSERT_EQ(Form1->ClientHeight(), 1175);
    Advance(100);
    std::string shown;
    ASSERT_TRUE(Configure([&](TForm2& dialog) {
        Type(dialog.MaskEdit3, "{Home}{Right}{Right}{Right}0");
        shown = Shown(dialog.MaskEdit3);
        return Close::Okay;
    }));
    EXPECT_EQ(shown, "1175");
    EXPECT_EQ(Form1->ClientHeight(), 1175);
    EXPECT_EQ(Form1->Timer1.Interval(), 10); // no fit
    EXPECT_TRUE(boxes_.empty());
}

// A held ESC on an X server that repeats a held key as a release and a press
// with one timestamp, as one does that refuses to send presses alone: the
// press reaches the program just after the release, and Qt flags such pairs
// as repeats only sometimes.

struct Holding {
    const char* name;
    bool onTheGrid; // else the main window has the focus
    bool flaggedRepeats; // Qt flagged the pairs as repeats
};

void PrintTo(const Holding& c, std::ostream* os) { *os << c.name; }

// Sends the press of a repeat pair as soon as its release is delivered.
class RepeatingServer final : public QObject {
public:
    explicit RepeatingServer(QWidget* target) : target_(target) { target->installEventFilter(this); }
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyRelease)
            return false;
        ++releases;
        auto* release = static_cast<QKeyEvent*>(event);
        if (release->timestamp() < LastRepeat) {
            auto* press = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)),
                                        release->isAutoRepeat());
            press->setTimestamp(release->timestamp());
            QCoreApplication::postEvent(target_, press);
        }
        return false;
    }

public:
    static constexpr quint64 LastRepeat = 3000;

private:
    QWidget* target_;
};

void SendKey(QWidget* target, QEvent::Type type, quint64 timestamp, bool autoRepeat)
{
    QKeyEvent event(type, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), autoRepeat);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(target, &event);
}

class HeldEscapeTest : public InputTest, public testing::WithParamInterface<Holding> { };

TEST_P(HeldEscapeTest, OneDialogOpensAfterThePhysicalRelease)
{
    const Holding& c = GetParam();
    KeyReleaseFilter::ForDisplay() = KeyReleaseFilter(true);
    QWidget* target = c.onTheGrid ? Form1->StringGrid1.Widget() : Form1->Widget();
    target->setFocus();
    RepeatingServer server(target);
    // Each showing records how many releases had been delivered, and is
    // closed with "Cancel".
    auto showings = std::make_shared<std::vector<int>>();
    struct ShowWatch final : QObject {
        ShowWatch(std::shared_ptr<std::vector<int>> s, RepeatingServer& r) : shown(std::move(s)), server(r) { }
        std::shared_ptr<std::vector<int>> shown;
        RepeatingServer& server;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                shown->push_back(server.releases);
                QTimer::singleShot(0, [] { Form2->SetModalResult(2); });
            }
            return false;
        }
    } watch(showings, server);
    Form2->Widget()->installEventFilter(&watch);

    // Pressed at 1000; repeated from 1660 every 40 ms; released at 5000.
    SendKey(target, QEvent::KeyPress, 1000, false);
    int pairs = 0;
    for (quint64 t = 1660; t < RepeatingServer::LastRepeat; t += 40, ++pairs)
        SendKey(target, QEvent::KeyRelease, t, c.flaggedRepeats);
    ASSERT_GT(pairs, 30);
    EXPECT_EQ(*showings, std::vector<int>{}) << "opened while held";
    SendKey(target, QEvent::KeyRelease, 5000, false);
    Application->ProcessMessages();
    EXPECT_EQ(*showings, std::vector<int>{pairs + 1});
    Form2->Widget()->removeEventFilter(&watch);
}

const Holding Holdings[] = {
    {"OnTheGrid", true, false},
    {"OnTheMainWindow", false, false},
    {"FlaggedAsRepeats", true, true},
};

INSTANTIATE_TEST_SUITE_P(Focus, HeldEscapeTest, testing::ValuesIn(Holdings),
                         [](const testing::TestParamInfo<Holding>& info) { return info.param.name; });

} // namespace
