// SPDX-License-Identifier: MIT
// The configuration dialog by itself: its window and controls, the entry
// rules of the masked fields, which controls its choices show and hide, how
// it ends, and where the keyboard focus is.

#include "tests/cycle/CycleFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the real dialog through simulated clicks and keys and compares what it shows, reads back
// and returns. The fixture starts the program first, so Form1 and Form2 exist in each test body.
// Most tests pass ShowDialog a lambda that acts inside the modal loop, copies what it sees into
// locals and says how to close; the checks on those locals follow once ShowModal has returned.
// Form2 outlives a showing, so a test can show it again or inspect it while closed. Tables of
// cases feed the parameterised tests.
class DialogTest : public CycleTest {
protected:
    // Done in the constructor so that the derived parameterised fixtures get it too. GoogleTest
    // builds a new fixture object for each test.
    DialogTest() { StartWithDigits(PiDigits); }
};

// The window and its controls.

TEST_F(DialogTest, WindowHasItsCaptionClientSizeAndTheMainWindowsIcon)
{
    EXPECT_FALSE(Form2->Visible());
    std::string caption;
    int width = 0, height = 0;
    ShowDialog([&](TForm2& dialog) {
        caption = dialog.Caption();
        width = dialog.ClientWidth();
        height = dialog.ClientHeight();
        return Close::Cancel;
    });
    EXPECT_EQ(caption, DialogTitle);
    EXPECT_EQ(width, 297);
    EXPECT_EQ(height, 361);
    EXPECT_EQ(Form2->Widget()->windowIcon().pixmap(32).toImage(), Form1->Widget()->windowIcon().pixmap(32).toImage());
}

TEST_F(DialogTest, ClientSizeStaysWhateverTheChoicesHide)
{
    std::vector<std::pair<int, int>> sizes;
    ShowDialog([&](TForm2& dialog) {
        // Ticking the box hides the four size controls and the pick below shows the starting digit
        // field, so the size is taken after a hiding and after a showing.
        Click(dialog.CheckBox1);
        sizes.emplace_back(dialog.ClientWidth(), dialog.ClientHeight());
        Pick(dialog.RadioGroup2, 1);
        sizes.emplace_back(dialog.ClientWidth(), dialog.ClientHeight());
        return Close::Cancel;
    });
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{297, 361}, {297, 361}}));
}

struct ControlRow {
    const char* name;
    TControl* (*control)(TForm2&);
    std::vector<std::string> texts; // caption, then the items of a group
    QRect geometry; // left, top, width, height
    bool shown;
    bool enabled;
    int fontHeight;
};

// Collects a control's texts by the kind of its Qt widget. What is neither label, button nor group
// box is taken to be a masked field by an unchecked cast, so a new kind of control needs a branch
// of its own before the last line.
std::vector<std::string> TextsOf(TControl& control)
{
    QWidget* widget = control.Widget();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return {label->text().toStdString()};
    // Covers the check box as well as the push buttons, since both derive from QAbstractButton.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return {button->text().toStdString()};
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        std::vector<std::string> texts{group->title().toStdString()};
        // Item returns null past the last radio button, which ends the loop. For RadioGroup1 this
        // gives the title and four items, five texts in the order of its table row.
        for (int i = 0; QAbstractButton* item = Item(static_cast<TRadioGroup&>(control), i); ++i)
            texts.push_back(item->text().toStdString());
        return texts;
    }
    return {static_cast<TMaskEdit&>(control).Text()};
}

// Controls stand where the table puts them and have its size; a label has
// the size of its text in its font, which on this system is a stand-in for
// the one the table was measured in.
void ExpectPlaced(TControl& control, const QRect& geometry)
{
    QWidget* widget = control.Widget();
    EXPECT_EQ(widget->pos(), geometry.topLeft());
    if (auto* label = qobject_cast<QLabel*>(widget))
        EXPECT_EQ(widget->size(), label->sizeHint());
    else
        EXPECT_EQ(widget->size(), geometry.size());
}

template <auto Member> TControl* Get(TForm2& dialog) { return &(dialog.*Member); }

const ControlRow ControlRows[] = {
    {"Label1", Get<&TForm2::Label1>, {"Select parameters"}, {0, 0, 151, 24}, true, true, 19},
    {"RadioGroup1",
     Get<&TForm2::RadioGroup1>,
     {"Delay time", "10 seconds", "20 seconds", "30 seconds", "60 seconds"},
     {8, 48, 153, 81},
     true,
     true,
     11},
    {"RadioGroup2",
     Get<&TForm2::RadioGroup2>,
     {"Starting digit", "Randomly select starting digit", "Specify starting digit"},
     {8, 144, 193, 65},
     true,
     true,
     11},
    {"Label2", Get<&TForm2::Label2>, {"Starting digit"}, {8, 216, 58, 13}, false, true, 11},
    {"MaskEdit1", Get<&TForm2::MaskEdit1>, {"1"}, {80, 216, 73, 21}, false, false, 11},
    {"CheckBox1", Get<&TForm2::CheckBox1>, {"Maximize screen"}, {16, 248, 153, 25}, true, true, 13},
    {"Label3", Get<&TForm2::Label3>, {"Pixels per line"}, {8, 288, 64, 13}, true, true, 11},
    {"MaskEdit2", Get<&TForm2::MaskEdit2>, {""}, {88, 288, 49, 21}, true, true, 11},
    {"Label4", Get<&TForm2::Label4>, {"Number of lines"}, {160, 288, 73, 13}, true, true, 11},
    {"MaskEdit3", Get<&TForm2::MaskEdit3>, {""}, {248, 288, 33, 21}, true, true, 11},
    {"Button1", Get<&TForm2::Button1>, {"Okay"}, {0, 320, 97, 41}, true, true, 11},
    {"Button2", Get<&TForm2::Button2>, {"Cancel"}, {112, 320, 89, 41}, true, true, 11},
    {"Button3", Get<&TForm2::Button3>, {"Exit"}, {216, 320, 81, 41}, true, true, 11},
};

TEST_F(DialogTest, ControlsHaveTheirTextsPlacesAndStateAtStart)
{
    // As created, before any showing: the size fields are still empty.
    for (const ControlRow& row : ControlRows) {
        SCOPED_TRACE(row.name);
        // Reads the dialog while it is closed, which works because ShownOn asks what would show,
        // not what is on the screen.
        TControl& control = *row.control(*Form2);
        EXPECT_EQ(TextsOf(control), row.texts);
        ExpectPlaced(control, row.geometry);
        EXPECT_EQ(ShownOn(control), row.shown);
        EXPECT_EQ(control.Enabled(), row.enabled);
        EXPECT_EQ(control.Widget()->font().pixelSize(), row.fontHeight);
    }
    EXPECT_EQ(Form2->RadioGroup1.ItemIndex(), 0);
    // ItemIndex is the program's view and isChecked is Qt's; both are compared so that the two
    // cannot drift apart unnoticed.
    EXPECT_TRUE(Item(Form2->RadioGroup1, 0)->isChecked());
    EXPECT_EQ(Form2->RadioGroup2.ItemIndex(), 0);
    EXPECT_TRUE(Item(Form2->RadioGroup2, 0)->isChecked());
    EXPECT_FALSE(Form2->CheckBox1.Checked());
}

TEST_F(DialogTest, ControlsKeepTheirPlacesWhileTheDialogShows)
{
    const int result = ShowDialog([&](TForm2& dialog) {
        for (const ControlRow& row : ControlRows) {
            SCOPED_TRACE(row.name);
            // Checks inside the lambda must be EXPECT ones. An ASSERT returns without a value,
            // which does not compile in a lambda that has to say how the dialog closes.
            ExpectPlaced(*row.control(dialog), row.geometry);
        }
        return Close::Cancel;
    });
    EXPECT_EQ(result, 2);
}

TEST_F(DialogTest, LabelsFitBeforeTheFieldsTheyName)
{
    const std::pair<TLabel*, TControl*> pairs[] = {
        {&Form2->Label2, &Form2->MaskEdit1},
        {&Form2->Label3, &Form2->MaskEdit2},
        {&Form2->Label4, &Form2->MaskEdit3},
    };
    for (const auto& [label, field] : pairs) {
        const QString text = static_cast<QLabel*>(label->Widget())->text();
        SCOPED_TRACE(text.toStdString());
        // right() is left + width - 1, the last column inside the label. With the table's numbers
        // Label2 ends at 8 + 58 - 1 = 65, well before its field at 80.
        EXPECT_LT(label->Widget()->geometry().right(), field->Widget()->geometry().left());
        // A label narrower than its text would cut the text off, even if it ended before the
        // field.
        EXPECT_GE(label->Widget()->width(), label->Widget()->fontMetrics().horizontalAdvance(text));
    }
    // 296 is the last column of a client area 297 pixels wide.
    EXPECT_LE(Form2->Label1.Widget()->geometry().right(), 296);
}

TEST_F(DialogTest, NoButtonIsADefaultButton)
{
    for (TButton* button : {&Form2->Button1, &Form2->Button2, &Form2->Button3}) {
        auto* push = static_cast<QPushButton*>(button->Widget());
        // In a QDialog a default button is pressed by Enter even when the focus is elsewhere, and
        // autoDefault turns a focused button into the default. Either one would let Enter in a
        // field close the dialog.
        EXPECT_FALSE(push->isDefault()) << push->text().toStdString();
        EXPECT_FALSE(push->autoDefault()) << push->text().toStdString();
    }
}

// What a screen reader says of a window or a control: the kind of thing it
// is and its name, read through Qt's accessibility interface as the desktop's
// bridge reads it.
std::pair<QAccessible::Role, std::string> Spoken(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return {QAccessible::NoRole, "no accessible interface"};
    return {accessible->role(), accessible->text(QAccessible::Name).toStdString()};
}

TEST_F(DialogTest, AScreenReaderHearsEachControlByItsName)
{
    struct Case {
        QWidget* widget;
        QAccessible::Role role;
        std::string name;
    };
    std::vector<Case> cases;
    // Shown, with every control in view: the starting digit specified.
    ShowDialog([&](TForm2& dialog) {
        Pick(dialog.RadioGroup2, 1);
        cases = {
            {dialog.Widget(), QAccessible::Dialog, "Quenbarrow configuration"},
            {dialog.Label1.Widget(), QAccessible::StaticText, "Select parameters"},
            {dialog.RadioGroup1.Widget(), QAccessible::Grouping, "Delay time"},
            {Item(dialog.RadioGroup1, 0), QAccessible::RadioButton, "10 seconds"},
            {Item(dialog.RadioGroup1, 3), QAccessible::RadioButton, "60 seconds"},
            {dialog.RadioGroup2.Widget(), QAccessible::Grouping, "Starting digit"},
            {Item(dialog.RadioGroup2, 0), QAccessible::RadioButton, "Randomly select starting digit"},
            {Item(dialog.RadioGroup2, 1), QAccessible::RadioButton, "Specify starting digit"},
            // Each field by its label.
            {dialog.MaskEdit1.Widget(), QAccessible::EditableText, "Starting digit"},
            {dialog.MaskEdit2.Widget(), QAccessible::EditableText, "Pixels per line"},
            {dialog.MaskEdit3.Widget(), QAccessible::EditableText, "Number of lines"},
            {dialog.CheckBox1.Widget(), QAccessible::CheckBox, "Maximize screen"},
            {dialog.Button1.Widget(), QAccessible::Button, "Okay"},
            {dialog.Button2.Widget(), QAccessible::Button, "Cancel"},
            {dialog.Button3.Widget(), QAccessible::Button, "Exit"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(Spoken(c.widget), std::make_pair(c.role, c.name)) << c.name;
        return Close::Cancel;
    });
    ASSERT_FALSE(cases.empty());
    // The window the picture is in, and the picture.
    EXPECT_EQ(Spoken(Form1->Widget()).first, QAccessible::Window);
    EXPECT_EQ(Spoken(Form1->StringGrid1.Widget()), std::make_pair(QAccessible::Graphic, std::string("Picture")));
}

// The masked fields: keystrokes and the text read back.

struct Keystrokes {
    const char* name;
    int field; // 1, 2 or 3
    const char* written; // the text the program wrote first
    // In the notation of Type: plain characters are keys of their own, names in braces are editing
    // keys.
    const char* keys;
    const char* readBack;
    const char* shown; // every place, blanks included
};

TMaskEdit& Field(TForm2& dialog, int field)
{
    // A number other than 1 or 2 gives MaskEdit3, so a mistyped number in a table is not noticed
    // here.
    return field == 1 ? dialog.MaskEdit1 : field == 2 ? dialog.MaskEdit2 : dialog.MaskEdit3;
}

void PrintTo(const Keystrokes& c, std::ostream* os) { *os << c.name; }

class MaskedFieldTest : public DialogTest, public testing::WithParamInterface<Keystrokes> { };

TEST_P(MaskedFieldTest, KeystrokesGiveTheTextReadBack)
{
    const Keystrokes& c = GetParam();
    std::string readBack, shown;
    ShowDialog([&](TForm2& dialog) {
        if (c.field == 1)
            Pick(dialog.RadioGroup2, 1); // shows and enables the field
        TMaskEdit& field = Field(dialog, c.field);
        // Written before Type gives the field the focus. The cases that start from a text begin
        // their keys with {Home} or {End}, so they do not depend on where SetText leaves the
        // caret.
        field.SetText(c.written);
        Type(field, c.keys);
        readBack = field.Text();
        shown = Shown(field);
        return Close::Cancel;
    });
    EXPECT_EQ(readBack, c.readBack);
    EXPECT_EQ(shown, c.shown);
}

// Typing overwrites and deleting leaves a blank. In "1024", {Home}{Right}56 puts 5 over the 0 and
// 6 over the 2, giving "1564". Reading back drops trailing blanks but keeps those before a digit:
// "  5 " gives "  5". After {End} the caret stands behind the last place, so {End}{Left}{Del}
// blanks the fourth.
const Keystrokes KeystrokeCases[] = {
    {"DigitsFillThePlaces", 2, "", "1024", "1024", "1024"},
    {"AFifthDigitIsNotTaken", 2, "", "12345", "1234", "1234"},
    {"ADigitOverwritesThePlaceAtTheCaret", 2, "1024", "{Home}9", "9024", "9024"},
    {"TheCaretMovesOnAfterADigit", 2, "1024", "{Home}{Right}56", "1564", "1564"},
    {"PastTheLastPlaceNoDigitIsTaken", 2, "1024", "{End}7", "1024", "1024"},
    {"DeleteBlanksThePlaceAtTheCaret", 2, "1024", "{Home}{Right}{Del}", "1 24", "1 24"},
    {"DeleteOfTheFirstPlaceKeepsALeadingBlank", 2, "1024", "{Home}{Del}", " 024", " 024"},
    {"BackspaceBlanksThePlaceBeforeTheCaret", 2, "1024", "{Home}{Right}{Right}{BS}", "1 24", "1 24"},
    {"BackspaceAtTheEndDropsTheLastDigit", 2, "1024", "{End}{BS}", "102", "102 "},
    {"AllDeletedReadsBackEmpty", 2, "1024", "{Home}{Del}{Home}{Right}{Del}{End}{Left}{Del}{End}{Left}{Left}{Del}", "",
     "    "},
    {"AllBackspacedReadsBackEmpty", 2, "1024", "{End}{BS}{BS}{BS}{BS}", "", "    "},
    {"BlanksBeforeADigitStay", 2, "", "{Right}{Right}5", "  5", "  5 "},
    {"ALetterIsRefused", 2, "1024", "{Home}a", "1024", "1024"},
    {"ASignIsRefused", 2, "1024", "{Home}-+", "1024", "1024"},
    {"ABlankIsRefused", 2, "1024", "{Home} ", "1024", "1024"},
    {"ARefusedCharacterLeavesTheCaret", 2, "1024", "{Home}x.7", "7024", "7024"},
    {"RefusedIntoAnEmptyField", 2, "", "a-", "", "    "},
    {"ThreePlaces", 3, "", "1234", "123", "123"},
    {"ThreePlacesRefuseALetter", 3, "606", "{Home}{Right}q", "606", "606"},
    {"NinePlaces", 1, "1", "{Home}1234567890", "123456789", "123456789"},
    {"NinePlacesEmptied", 1, "1", "{Home}{Del}", "", "         "},
    {"NinePlacesRefuseALetter", 1, "1", "{Home}e", "1", "1        "},
};

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, MaskedFieldTest, testing::ValuesIn(KeystrokeCases),
                         [](const testing::TestParamInfo<Keystrokes>& info) { return info.param.name; });

// A case for text set by the program instead of typed. The dialog stays closed, so neither focus
// nor caret plays a part.
struct Written {
    const char* name;
    int field;
    const char* text;
    const char* readBack;
    const char* shown;
};

void PrintTo(const Written& c, std::ostream* os) { *os << c.name; }

class WrittenTextTest : public DialogTest, public testing::WithParamInterface<Written> { };

TEST_P(WrittenTextTest, AWrittenTextIsPlacedFromTheFirstPlace)
{
    const Written& c = GetParam();
    TMaskEdit& field = Field(*Form2, c.field);
    field.SetText(c.text);
    EXPECT_EQ(field.Text(), c.readBack);
    EXPECT_EQ(Shown(field), c.shown);
}

const Written WrittenCases[] = {
    {"ShorterIsPadded", 2, "12", "12", "12  "},         {"FullLength", 2, "1024", "1024", "1024"},
    {"LongerIsShownWhole", 3, "1050", "1050", "1050"},  {"Empty", 3, "", "", "   "},
    {"StartingDigitAtStart", 1, "1", "1", "1        "},
};

INSTANTIATE_TEST_SUITE_P(Texts, WrittenTextTest, testing::ValuesIn(WrittenCases),
                         [](const testing::TestParamInfo<Written>& info) { return info.param.name; });

TEST_F(DialogTest, StartingDigitAtStartShowsItsOnePlaceDigit)
{
    // Nothing is written first, so this is the text the field was created with, padded to its nine
    // places.
    EXPECT_EQ(Form2->MaskEdit1.Text(), "1");
    EXPECT_EQ(Shown(Form2->MaskEdit1), "1        ");
}

// Which controls the choices show.

struct SizeControls {
    bool label3, field2, label4, field3, field2Enabled, field3Enabled;
    // Lets whole vectors of snapshots be compared in one check.
    bool operator==(const SizeControls&) const = default;
};

SizeControls SizeControlsOf(TForm2& dialog)
{
    return {ShownOn(dialog.Label3),    ShownOn(dialog.MaskEdit2),  ShownOn(dialog.Label4),
            ShownOn(dialog.MaskEdit3), dialog.MaskEdit2.Enabled(), dialog.MaskEdit3.Enabled()};
}

// GoogleTest finds this overload by the argument's type and uses it to print the snapshots when a
// comparison fails.
void PrintTo(const SizeControls& s, std::ostream* os)
{
    *os << "{label3 " << s.label3 << ", field2 " << s.field2 << ", label4 " << s.label4 << ", field3 " << s.field3
        << ", enabled " << s.field2Enabled << s.field3Enabled << "}";
}

TEST_F(DialogTest, MaximizeScreenHidesTheSizeFieldsWhichKeepTheirContent)
{
    const SizeControls shown{true, true, true, true, true, true};
    const SizeControls hidden{false, false, false, false, false, false};
    std::vector<SizeControls> states;
    std::string width, height;
    ShowDialog([&](TForm2& dialog) {
        // These keys fill three of the four places, so reading back "640" depends on the fourth
        // being blank; a width such as 1024 already in the field would leave "6404".
        Type(dialog.MaskEdit2, "{Home}640");
        Type(dialog.MaskEdit3, "{Home}480");
        Click(dialog.CheckBox1);
        states.push_back(SizeControlsOf(dialog));
        // The second click unticks the box, so the texts read below have been through one hiding
        // and showing.
        Click(dialog.CheckBox1);
        states.push_back(SizeControlsOf(dialog));
        width = dialog.MaskEdit2.Text();
        height = dialog.MaskEdit3.Text();
        // Leaves the box ticked at closing, which the checks after the dialog rely on.
        Click(dialog.CheckBox1);
        return Close::Cancel;
    });
    EXPECT_EQ(states, (std::vector<SizeControls>{hidden, shown}));
    EXPECT_EQ(width, "640");
    EXPECT_EQ(height, "480");
    // The choice stays for the next showing, the fields still hidden.
    EXPECT_TRUE(Form2->CheckBox1.Checked());
    EXPECT_EQ(SizeControlsOf(*Form2), hidden);
}

TEST_F(DialogTest, SpecifyStartingDigitShowsTheFieldWhichKeepsItsContent)
{
    struct State {
        int index;
        bool label2, field1, field1Enabled;
        std::string text;
        bool operator==(const State&) const = default;
    };
    std::vector<State> states;
    auto record = [&](TForm2& dialog) {
        states.push_back({dialog.RadioGroup2.ItemIndex(), ShownOn(dialog.Label2), ShownOn(dialog.MaskEdit1),
                          dialog.MaskEdit1.Enabled(), dialog.MaskEdit1.Text()});
    };
    ShowDialog([&](TForm2& dialog) {
        Pick(dialog.RadioGroup2, 0); // already selected: nothing changes
        record(dialog);
        Pick(dialog.RadioGroup2, 1);
        record(dialog);
        Type(dialog.MaskEdit1, "{Home}42");
        Pick(dialog.RadioGroup2, 1); // again
        record(dialog);
        Pick(dialog.RadioGroup2, 0);
        record(dialog);
        Pick(dialog.RadioGroup2, 1);
        record(dialog);
        return Close::Cancel;
    });
    const std::vector<State> expected{
        {0, false, false, false, "1"},  {1, true, true, true, "1"},  {1, true, true, true, "42"},
        {0, false, false, false, "42"}, {1, true, true, true, "42"},
    };
    ASSERT_EQ(states.size(), expected.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(states[i].index, expected[i].index);
        EXPECT_EQ(states[i].label2, expected[i].label2);
        EXPECT_EQ(states[i].field1, expected[i].field1);
        EXPECT_EQ(states[i].field1Enabled, expected[i].field1Enabled);
        EXPECT_EQ(states[i].text, expected[i].text);
    }
}

TEST_F(DialogTest, TheHandlersFollowTheChoiceTheyFind)
{
    // Run by themselves, the two handlers set the controls from the choice.
    Form2->RadioGroup2Click();
    EXPECT_FALSE(ShownOn(Form2->MaskEdit1));
    Form2->CheckBox1Click();
    EXPECT_TRUE(ShownOn(Form2->MaskEdit2));
    // Puts two of the four controls out of step with the unticked box by hand. A handler that just
    // toggled what it found would not bring them back in line.
    Form2->MaskEdit2.SetVisible(false);
    Form2->Label4.SetVisible(false);
    Form2->CheckBox1Click(); // unchecked: shows and enables all four again
    EXPECT_TRUE(ShownOn(Form2->MaskEdit2));
    EXPECT_TRUE(ShownOn(Form2->Label4));
    // Shows the field against the selected random start; the handler has to hide and disable it
    // again.
    Form2->MaskEdit1.SetVisible(true);
    Form2->RadioGroup2Click(); // random start: hides the field again
    EXPECT_FALSE(ShownOn(Form2->MaskEdit1));
    EXPECT_FALSE(Form2->MaskEdit1.Enabled());
}

TEST_F(DialogTest, ChoicesStayFromOneShowingToTheNext)
{
    // The choices are left as they are between the passes, so the second and third start from what
    // the first one set, and picking the same items again must change nothing.
    for (Close how : {Close::Cancel, Close::Exit, Close::Frame}) {
        SCOPED_TRACE(static_cast<int>(how));
        ShowDialog([how](TForm2& dialog) {
            Pick(dialog.RadioGroup1, 2);
            Pick(dialog.RadioGroup2, 1);
            Type(dialog.MaskEdit1, "{Home}77");
            // A click toggles the box, so an unconditional one would untick it in the second pass.
            if (!dialog.CheckBox1.Checked())
                Click(dialog.CheckBox1);
            return how;
        });
        EXPECT_EQ(Form2->RadioGroup1.ItemIndex(), 2);
        EXPECT_TRUE(Item(Form2->RadioGroup1, 2)->isChecked());
        EXPECT_EQ(Form2->RadioGroup2.ItemIndex(), 1);
        EXPECT_EQ(Form2->MaskEdit1.Text(), "77");
        EXPECT_TRUE(ShownOn(Form2->MaskEdit1));
        EXPECT_TRUE(Form2->CheckBox1.Checked());
    }
}

// How the dialog ends.

struct Ending {
    const char* name;
    // Either names a button or the frame for Finish to use, or closes the dialog itself and
    // returns AsIs.
    std::function<Close(TForm2&)> act;
    int result;
};

void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }

class EndingTest : public DialogTest, public testing::WithParamInterface<Ending> { };

TEST_P(EndingTest, ShowModalReturnsTheResult)
{
    EXPECT_EQ(ShowDialog(GetParam().act), GetParam().result);
    EXPECT_FALSE(Form2->Visible());
    // The dialog by itself just reports the choice: even the result 3 of the Exit button leaves
    // the program running.
    EXPECT_FALSE(Application->Terminated());
}

Close PressEnterOn(TButton& button)
{
    button.SetFocus();
    Press(button.Widget(), Qt::Key_Return);
    // The key has to close the dialog. If it does not, Finish finds no result set and reports a
    // failure.
    return Close::AsIs;
}

// The buttons give 1, 2 and 3 whether clicked or pressed with Enter, and closing by the frame
// gives the same 2 as Cancel.
const Ending Endings[] = {
    {"OkayClicked", [](TForm2&) { return Close::Okay; }, 1},
    {"CancelClicked", [](TForm2&) { return Close::Cancel; }, 2},
    {"ExitClicked", [](TForm2&) { return Close::Exit; }, 3},
    {"EnterOnOkay", [](TForm2& d) { return PressEnterOn(d.Button1); }, 1},
    {"EnterOnCancel", [](TForm2& d) { return PressEnterOn(d.Button2); }, 2},
    {"EnterOnExit", [](TForm2& d) { return PressEnterOn(d.Button3); }, 3},
    {"ClosedByTheFrame", [](TForm2&) { return Close::Frame; }, 2},
};

INSTANTIATE_TEST_SUITE_P(Ways, EndingTest, testing::ValuesIn(Endings),
                         [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

TEST_F(DialogTest, TheProgramEndingWhileItIsOpenGivesCancel)
{
    // Goes to AnswerDialog directly, without Finish: nothing is clicked here, and ending the
    // program has to end the modal loop.
    AnswerDialog([](TForm2&) {
        Application->Terminate();
        return 0;
    });
    EXPECT_EQ(Form2->ShowModal(), 2);
    EXPECT_FALSE(Form2->Visible());
}

TEST_F(DialogTest, ADialogMinimizedAndClosedComesBackInItsNormalState)
{
    ShowDialog([](TForm2& dialog) {
        dialog.Widget()->setWindowState(Qt::WindowMinimized);
        return Close::Frame; // as from the taskbar
    });
    // Both start with the opposite of what is expected, so the checks fail if the second showing
    // does not run the lambda.
    bool minimized = true, visible = false;
    ShowDialog([&](TForm2& dialog) {
        minimized = dialog.Widget()->isMinimized();
        visible = dialog.Visible();
        return Close::Cancel;
    });
    EXPECT_FALSE(minimized);
    EXPECT_TRUE(visible);
}

TEST_F(DialogTest, EscapeAndEnterOffTheButtonsLeaveItOpen)
{
    std::vector<std::string> closedBy;
    bool checked = true;
    ShowDialog([&](TForm2& dialog) {
        SettleWindows();
        Pick(dialog.RadioGroup2, 1); // MaskEdit1 takes keys too
        const std::pair<const char*, QWidget*> targets[] = {
            {"Okay", dialog.Button1.Widget()},           {"Cancel", dialog.Button2.Widget()},
            {"Exit", dialog.Button3.Widget()},           {"delay", dialog.RadioGroup1.FocusWidget()},
            {"start", dialog.RadioGroup2.FocusWidget()}, {"check box", dialog.CheckBox1.Widget()},
            {"start field", dialog.MaskEdit1.Widget()},  {"width", dialog.MaskEdit2.Widget()},
            {"height", dialog.MaskEdit3.Widget()},       {"dialog", dialog.Widget()},
        };
        for (const auto& [name, widget] : targets) {
            widget->setFocus();
            Press(widget, Qt::Key_Escape);
            if (dialog.ModalResult() != 0 || !dialog.Visible())
                closedBy.push_back(std::string("Escape on ") + name);
        }
        for (const auto& [name, widget] : targets) {
            if (qobject_cast<QPushButton*>(widget))
                continue;
            widget->setFocus();
            Press(widget, Qt::Key_Return);
            if (dialog.ModalResult() != 0 || !dialog.Visible())
                closedBy.push_back(std::string("Enter on ") + name);
        }
        checked = dialog.CheckBox1.Checked();
        return Close::Cancel;
    });
    EXPECT_EQ(closedBy, std::vector<std::string>{});
    EXPECT_FALSE(checked);
}

// The keyboard focus. The offscreen platform activates a window only in a
// pump, so each check first lets the window system settle.

std::string FocusName(TForm2& dialog, QWidget* widget)
{
    const std::pair<const char*, QWidget*> known[] = {
        {"Okay", dialog.Button1.Widget()},          {"Cancel", dialog.Button2.Widget()},
        {"Exit", dialog.Button3.Widget()},          {"Maximize screen", dialog.CheckBox1.Widget()},
        {"start field", dialog.MaskEdit1.Widget()}, {"width", dialog.MaskEdit2.Widget()},
        {"height", dialog.MaskEdit3.Widget()},
    };
    for (const auto& [name, known] : known)
        if (widget == known)
            return name;
    for (TRadioGroup* group : {&dialog.RadioGroup1, &dialog.RadioGroup2})
        for (int i = 0; QAbstractButton* item = Item(*group, i); ++i)
            if (widget == item)
                return item->text().toStdString();
    return widget ? "another widget" : "nothing";
}

TEST_F(DialogTest, TheDelayHasTheFocusAtTheFirstShowing)
{
    std::string focus;
    ShowDialog([&](TForm2& dialog) {
        SettleWindows();
        focus = FocusName(dialog, QApplication::focusWidget());
        return Close::Cancel;
    });
    // The focus is on the selected item of the first radio group, not on the group box around it.
    EXPECT_EQ(focus, "10 seconds");
}

TEST_F(DialogTest, ALaterShowingGivesTheFocusBackToTheLastFocusedControl)
{
    ShowDialog([](TForm2& dialog) {
        SettleWindows();
        dialog.MaskEdit3.SetFocus();
        return Close::Frame; // a click on a button would take the focus
    });
    std::string child, focus;
    ShowDialog([&](TForm2& dialog) {
        SettleWindows();
        // The window's own focusWidget is the child it remembers, even while the window is
        // inactive; the application's is the one that receives the keys. Both are read to tell a
        // lost memory from a window that was not activated.
        child = FocusName(dialog, dialog.Widget()->focusWidget());
        focus = FocusName(dialog, QApplication::focusWidget());
        return Close::Cancel;
    });
    EXPECT_EQ(child, "height");
    // The keys typed go there.
    EXPECT_EQ(focus, "height");
}

struct TabStart {
    const char* name;
    int start; // 0 Okay, 1 Cancel, 2 the width field
    // Picks "Specify starting digit" first, which adds the starting digit field to the tab order.
    bool specifiedStart;
    bool backwards; // Shift+Tab
};

void PrintTo(const TabStart& c, std::ostream* os) { *os << c.name; }

class TabOrderTest : public DialogTest, public testing::WithParamInterface<TabStart> { };

TEST_P(TabOrderTest, TabRunsThroughTheControlsInTheirOrder)
{
    const TabStart& c = GetParam();
    std::vector<std::string> order;
    ShowDialog([&](TForm2& dialog) {
        SettleWindows();
        if (c.specifiedStart)
            Pick(dialog.RadioGroup2, 1);
        // In the order of the numbers in TabStart::start; the names in firsts below must keep the
        // same order.
        TControl* const starts[] = {&dialog.Button1, &dialog.Button2, &dialog.MaskEdit2};
        starts[c.start]->SetFocus();
        // Ten stops are more than one round, which has eight stops, or nine with the starting
        // digit field, so the wrap from the end back to the start is covered.
        for (int i = 0; i < 10; ++i) {
            QWidget* focus = QApplication::focusWidget();
            order.push_back(FocusName(dialog, focus));
            // Without a focused widget there is nothing to send the key to; the shorter list then
            // fails the comparison.
            if (!focus)
                break;
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier.
            if (c.backwards)
                QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
            else
                Press(focus, Qt::Key_Tab);
        }
        return Close::Cancel;
    });
    // Hidden and disabled controls are skipped; a radio group is one stop,
    // its selected item.
    std::vector<std::string> cycle{"Okay", "Cancel", "10 seconds"};
    cycle.push_back(c.specifiedStart ? "Specify starting digit" : "Randomly select starting digit");
    if (c.specifiedStart)
        cycle.push_back("start field");
    for (const char* name : {"width", "height", "Exit", "Maximize screen"})
        cycle.push_back(name);
    // Reversed before the rotation below, which then brings the starting control to the front.
    // Backwards from Okay this gives Okay, Maximize screen, Exit, height and so on.
    if (c.backwards)
        std::reverse(cycle.begin(), cycle.end());
    const char* const firsts[] = {"Okay", "Cancel", "width"};
    // The starting name has to be in the cycle: if find returned the end, rotate would leave the
    // order as it is.
    std::rotate(cycle.begin(), std::find(cycle.begin(), cycle.end(), firsts[c.start]), cycle.end());
    std::vector<std::string> expected;
    // Repeats the cycle to ten entries: with eight stops, entries 8 and 9 are the first two again.
    for (std::size_t i = 0; i < 10; ++i)
        expected.push_back(cycle[i % cycle.size()]);
    EXPECT_EQ(order, expected);
}

const TabStart TabStarts[] = {
    {"FromOkay", 0, false, false},
    {"FromTheWidth", 2, false, false},
    {"FromCancelWithASpecifiedStart", 1, true, false},
    {"FromTheWidthWithASpecifiedStart", 2, true, false},
    {"BackwardsFromOkay", 0, false, true},
    {"BackwardsFromTheWidth", 2, false, true},
    {"BackwardsFromTheWidthWithASpecifiedStart", 2, true, true},
};

INSTANTIATE_TEST_SUITE_P(Starts, TabOrderTest, testing::ValuesIn(TabStarts),
                         [](const testing::TestParamInfo<TabStart>& info) { return info.param.name; });

} // namespace
