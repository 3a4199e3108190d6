// SPDX-License-Identifier: MIT
// The application object and forms: the default error report, message
// pumps, modal forms, and the events of a form as the handlers rely on them.

#include "tests/support/VirtualClock.h"
#include "toolkit/Application.h"
#include "toolkit/base/SysUtils.h"
#include "toolkit/forms/Form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks error reports, the end of the program, modal showing and form events without a user. The
// fixture's responder records each box request and answers IDOK at once, so no test waits on a
// box. Error tests throw inside Dispatch and then read boxes_. Form tests drive a ProbeForm, whose
// handlers append to one list, so order and number of events are checked together.
class ApplicationTest : public testing::Test {
protected:
    ApplicationTest()
    {
        application_.UseClock(std::make_unique<VirtualClock>());
        application_.SetTitle("Quenbarrow");
        application_.SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes_.push_back(request);
            return IDOK;
        });
    }

    TApplication application_;
    std::vector<MessageBoxRequest> boxes_;
};

TEST_F(ApplicationTest, ErrorReportAppendsAFullStopAfterCharactersAboveIt)
{
    struct Case {
        std::string message;
        std::string shown;
    };
    // The last character decides: '/' (0x2F) and letters lie above '.' (0x2E) and gain a stop,
    // while '.' itself does not. The last case gives its lengths, 32 and 33, because a string
    // built from the bare literal would end at the NUL.
    const Case cases[] = {
        {"'x' is not a valid integer value", "'x' is not a valid integer value."},
        {"Disk full", "Disk full."},
        {"Ends with a full stop.", "Ends with a full stop."},
        {"I/O error (5)", "I/O error (5)"}, // ')' lies below '.'
        {"Ends in a slash/", "Ends in a slash/."},
        {std::string("'\0' is not a valid integer value", 32), std::string("'\0' is not a valid integer value.", 33)},
    };
    for (const Case& c : cases)
        application_.Dispatch([&] { throw Exception(c.message); });
    // Stops the test on a wrong count, since the loop below uses one index for both lists.
    ASSERT_EQ(boxes_.size(), std::size(cases));
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        EXPECT_EQ(boxes_[i].text, cases[i].shown);
        EXPECT_EQ(boxes_[i].caption, "Quenbarrow");
        EXPECT_EQ(boxes_[i].flags, MB_OK | MB_ICONERROR);
    }
}

TEST_F(ApplicationTest, AnErrorEndsOnlyItsHandler)
{
    std::vector<int> steps;
    // StrToInt throws on the inner space, so 2 is not pushed. Dispatch turns the exception into a
    // box and returns, which lets the next Dispatch push 3.
    application_.Dispatch([&] {
        steps.push_back(1);
        StrToInt("4 2");
        steps.push_back(2);
    });
    application_.Dispatch([&] { steps.push_back(3); });
    EXPECT_EQ(steps, (std::vector<int>{1, 3}));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "'4 2' is not a valid integer value.");
}

TEST_F(ApplicationTest, TerminateIsTakenByTheNextPump)
{
    application_.Terminate();
    // Terminate only leaves a request; the flag changes once ProcessMessages has taken it.
    EXPECT_FALSE(application_.Terminated());
    application_.ProcessMessages();
    EXPECT_TRUE(application_.Terminated());
    // A Run that ignored the flag would hang here, as nothing else is due to end it.
    application_.Run(); // returns at once
}

// Logs its events as short strings. Border and bounds are set before the handlers are assigned, so
// that sizing leaves no entries in the list.
class ProbeForm final : public TForm {
public:
    ProbeForm()
    {
        SetBorderWidth(3);
        SetBounds(0, 0, 222, 144);
        OnActivate = [this] { events.push_back("activate"); };
        OnResize = [this] {
            events.push_back("resize " + std::to_string(ClientWidth()) + "x" + std::to_string(ClientHeight()));
        };
        OnKeyUp = [this](std::uint16_t& key) { events.push_back("key " + std::to_string(key)); };
        OnDblClick = [this] { events.push_back("double-click"); };
        OnClose = [this] { events.push_back("close"); };
    }
    std::vector<std::string> events;
};

TEST_F(ApplicationTest, FirstShowActivatesOnceThenReportsTheSize)
{
    ProbeForm form;
    form.SetVisible(true);
    // The band counts on both sides, hence the 6 below: a widget of 222 by 144 gives "resize
    // 216x138".
    ASSERT_EQ(form.events.size(), 2u);
    EXPECT_EQ(form.events[0], "activate");
    // The 3-pixel band lies outside the client area.
    EXPECT_EQ(form.events[1], "resize " + std::to_string(form.Widget()->width() - 6) + "x"
                                  + std::to_string(form.Widget()->height() - 6));
    // Hiding, showing again and activating must add nothing. The pump runs before the count so
    // that events still queued would be seen too.
    form.SetVisible(false);
    form.SetVisible(true);
    form.Widget()->activateWindow();
    application_.ProcessMessages();
    EXPECT_EQ(form.events.size(), 2u);
}

TEST_F(ApplicationTest, SettingTheClientSizeReportsItBeforeReturning)
{
    ProbeForm form;
    form.SetVisible(true);
    form.events.clear();
    form.SetClientWidth(300);
    ASSERT_EQ(form.events.size(), 1u);
    // rfind with position 0 is a prefix test. The height is left open because the test has not set
    // it yet.
    EXPECT_EQ(form.events.back().rfind("resize 300x", 0), 0u);
    form.SetClientHeight(200);
    EXPECT_EQ(form.events.back(), "resize 300x200");
    // The same size again is no change.
    form.SetClientWidth(300);
    EXPECT_EQ(form.events.size(), 2u);
    // Maximizing fills the screen at once, with no window manager's help.
    form.SetWindowState(TWindowState::wsMaximized);
    // Exactly one more entry, read without pumping messages in between, so the resize must be
    // reported inside SetWindowState.
    EXPECT_EQ(form.events.size(), 3u);
    EXPECT_GT(form.ClientWidth(), 300);
    form.SetWindowState(TWindowState::wsNormal);
    EXPECT_EQ(form.events.back(), "resize 300x200");
}

TEST_F(ApplicationTest, KeyReleasesAndDoubleClicksReachTheForm)
{
    ProbeForm form;
    form.SetVisible(true);
    form.events.clear();
    // Each key pressed, then let go of, as a user does.
    QKeyEvent escapeDown(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    QCoreApplication::sendEvent(form.Widget(), &escapeDown);
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(form.Widget(), &repeated);
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::ShiftModifier);
    QCoreApplication::sendEvent(form.Widget(), &escape);
    QKeyEvent letterDown(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(form.Widget(), &letterDown);
    QKeyEvent letter(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(form.Widget(), &letter);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(form.Widget(), &click);
    EXPECT_EQ(form.events, (std::vector<std::string>{"key 27", "key 65", "double-click"}));
}

TEST_F(ApplicationTest, ShowModalReturnsTheResultAndClosingGivesCancel)
{
    ProbeForm dialog;
    struct Case {
        const char* name;
        std::function<void()> end;
        int result;
    };
    // One dialog serves all the cases in turn, so a result left over from an earlier showing would
    // be noticed: after "exit" gives 3, closing the frame must give 2.
    const Case cases[] = {
        {"okay", [&] { dialog.SetModalResult(1); }, 1},
        {"exit", [&] { dialog.SetModalResult(3); }, 3},
        {"frame", [&] { dialog.Widget()->close(); }, 2},
        {"program ending", [&] { application_.Terminate(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before ShowModal, which blocks; the timer then fires inside the modal loop and
        // ends it.
        QTimer::singleShot(0, c.end);
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_FALSE(dialog.Visible());
    }
    // Closing a modal form is no close of the form.
    EXPECT_EQ(std::count(dialog.events.begin(), dialog.events.end(), "close"), 0);
}

TEST_F(ApplicationTest, AVisibleFormCannotBeShownModally)
{
    ProbeForm dialog;
    dialog.SetVisible(true);
    // Dispatch is needed to turn the refusal into a box; an exception leaving ShowModal directly
    // would fail the test.
    application_.Dispatch([&] { dialog.ShowModal(); });
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Cannot make a visible window modal.");
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsTheProgram)
{
    ProbeForm* form = nullptr;
    // CreateForm sets the pointer, and the test does not delete the form.
    application_.CreateForm(form);
    form->SetVisible(true);
    form->Widget()->close();
    EXPECT_EQ(form->events.back(), "close");
    // The close handler has already run inside close(), but the end of the program is checked only
    // after a pump, as with Terminate.
    application_.ProcessMessages();
    EXPECT_TRUE(application_.Terminated());
}

} // namespace
