// SPDX-License-Identifier: MIT
// Start-up: the main block's order, the activation handler, the loader's
// reports, and the stop flag.

#include "support/Captions.h"
#include "tests/support/ProgramFixture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>

#include <chrono>
#include <regex>
#include <utility>

#include <sys/stat.h>

namespace {

using StartupTest = ProgramFixture;

const std::string Pi20 = "31415926535897932384";

TEST_F(StartupTest, ActivationTakesTheDesignDelaysBeforeAnyFit)
{
    StartWithDigits(Pi20);
    EXPECT_EQ(PaintDelay, 10000);
    EXPECT_EQ(ReverseDelay, 10000);
    EXPECT_EQ(TitleText, CaptionPrefix);
    // The first picture followed the fits' 100 ms, then waits to reverse.
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_TRUE(Form1->Timer2.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 10000);
    EXPECT_EQ(DigitStore[1], 3);
    EXPECT_EQ(DigitStore[6], 5); // the 9 folded into the 5 before it
}

TEST_F(StartupTest, LoadingCaptionAndActivationBeforeTheDialogExists)
{
    // A bad byte makes the loader report while the loading caption is up.
    WriteDigitFile("3.14");
    Start();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].mainCaption, LoadingCaption);
    EXPECT_FALSE(boxes_[0].dialogExisted);
    EXPECT_EQ(boxes_[0].text, "'.' is not a valid integer value.");
    EXPECT_EQ(boxes_[0].caption, ApplicationTitle);
    EXPECT_EQ(boxes_[0].flags, MB_ICONERROR);
    // Start-up goes on: the first resize notification fits the grid and the
    // cycle shows the digits loaded so far.
    EXPECT_NE(Form2, nullptr);
    EXPECT_TRUE(Form1->Timer1.Enabled());
    EXPECT_EQ(Form1->Timer1.Interval(), 100);
    EXPECT_EQ(DigitStore[1], 3);
    EXPECT_EQ(DigitStore[2], 0);
    Advance(100);
    EXPECT_TRUE(Form1->Timer2.Enabled());
}

// ESC that closes the error report at start-up: the box got the press, and
// the release comes to the main window once the dialog exists. It is the
// tail of the box's key, not the user's ESC in the main window: no dialog
// opens over a start that has not shown its first picture. A tap of ESC in
// the main window then opens it.
TEST_F(StartupTest, TheReleaseOfTheEscThatClosedTheStartUpReportOpensNoDialog)
{
    std::string digits;
    while (digits.size() < 999)
        digits += Pi20;
    digits.resize(999);
    WriteDigitFile(digits + "x");
    // The box takes the press; none of the program's windows sees it.
    QWidget box;
    application_->SetMessageBoxResponder([this, &box](const MessageBoxRequest& request) {
        boxes_.push_back({request.text, request.caption, request.flags, Form1->Caption(), Form2 != nullptr});
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &press);
        QCoreApplication::postEvent(Form1->Widget(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        return IDOK;
    });
    int showings = 0;
    AnswerDialog([&](TForm2&) {
        ++showings;
        return 2; // Cancel
    });
    Start();
    Application->ProcessMessages();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "'x' is not a valid integer value.");
    EXPECT_EQ(showings, 0) << "the stray release opened the dialog";
    EXPECT_TRUE(Form1->Timer1.Enabled()) << "the start goes on to its first picture";
    Advance(100);
    EXPECT_TRUE(std::regex_search(Form1->Caption(), std::regex(PaintedCaptionPattern))) << Form1->Caption();

    ReleaseKey(Qt::Key_Escape);
    EXPECT_EQ(showings, 1);
}

TEST_F(StartupTest, MissingDigitFileIsReportedAndEndsTheProgram)
{
    Start();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Required file QUENBARROW.DIG not found");
    EXPECT_EQ(boxes_[0].caption, "File error");
    EXPECT_EQ(boxes_[0].flags, MB_OK);
    EXPECT_TRUE(Application->Terminated());
    Application->Run(); // returns at once
    // No fit was made by the activation.
    EXPECT_EQ(PaintDelay, 10000);
    EXPECT_EQ(DigitStore[1], 0);
}

// A named pipe nobody writes to does not hold the start up for good: after
// the wait for a writer (cut to nothing here) it is reported as a file that
// cannot be opened.
TEST_F(StartupTest, ANamedPipeNobodyWritesToIsReportedAndEndsTheProgram)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder_->filePath("QUENBARROW.DIG")).constData(), 0600), 0);
    const std::chrono::milliseconds wait = std::exchange(TextFile::WriterWait, std::chrono::milliseconds(0));
    Start();
    TextFile::WriterWait = wait;
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Required file QUENBARROW.DIG not found");
    EXPECT_EQ(boxes_[0].caption, "File error");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(DigitFile.IsOpen());
}

TEST_F(StartupTest, TerminateBeforeRunEndsRunAtOnce)
{
    StartWithDigits(Pi20);
    Application->Terminate();
    EXPECT_FALSE(Application->Terminated());
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(StartupTest, ClosingTheMainWindowSetsTheStopFlagForGood)
{
    StartWithDigits(Pi20);
    ASSERT_FALSE(StopFlag);
    Form1->Widget()->close();
    EXPECT_TRUE(StopFlag);
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated());

    // Nothing after that clears it or does any work.
    const std::string caption = Form1->Caption();
    ResizeClient(300, 200);
    EXPECT_NE(PixelsPerLine, 300);
    ReleaseKey(Qt::Key_Escape);
    EXPECT_FALSE(Form2->Visible());
    Advance(60000);
    EXPECT_TRUE(StopFlag);
    EXPECT_EQ(Form1->Caption(), caption);
    EXPECT_FALSE(Form1->Timer1.Enabled());
    EXPECT_FALSE(Form1->Timer2.Enabled());
}

TEST_F(StartupTest, DialogAndFocusChangesNeitherStopNorActivateAgain)
{
    StartWithDigits(Pi20);
    const std::int32_t shown = ShownStartDigit;
    AnswerDialog([](TForm2&) { return 2; });
    ReleaseKey(Qt::Key_Escape);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(Form1->Widget(), &out);
    Form1->Widget()->activateWindow();
    Application->ProcessMessages();
    EXPECT_FALSE(StopFlag);
    // The caption is the picture's, not the loading caption of a second
    // activation.
    EXPECT_EQ(ShownStartDigit, shown);
    EXPECT_TRUE(std::regex_search(Form1->Caption(), std::regex(PaintedCaptionPattern))) << Form1->Caption();
    EXPECT_TRUE(Form1->Timer2.Enabled());
}

} // namespace
