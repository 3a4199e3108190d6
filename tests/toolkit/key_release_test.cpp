// SPDX-License-Identifier: MIT
// The key-release filter's decisions: an X server may repeat a held key as a
// release and a press with one timestamp, and then only a release that no
// such press follows is the user letting go of the key; and a release counts
// wherever its press went, but for a key pressed on a message box of
// start-up.

#include "toolkit/forms/KeyReleaseFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Notes the presses that reach it, as the windows do.
class PressWatcher final : public QWidget {
public:
    explicit PressWatcher(KeyReleaseFilter& filter, QWidget* parent = nullptr) : QWidget(parent), filter_(filter) { }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QWidget::event(event);
        filter_.NotePress(*static_cast<QKeyEvent*>(event));
        return true;
    }

private:
    KeyReleaseFilter& filter_;
};

std::unique_ptr<QKeyEvent> Key(QEvent::Type type, int key, quint64 timestamp, bool autoRepeat = false)
{
    auto event = std::make_unique<QKeyEvent>(type, key, Qt::NoModifier, QString(), autoRepeat);
    event->setTimestamp(timestamp);
    return event;
}

TEST(KeyReleaseFilter, TellsARepeatFromTheUserLettingGo)
{
    enum class Follows { Nothing, SameKeySameTime, SameKeyLater, OtherKeySameTime };
    struct Case {
        const char* what;
        bool repeatsComeAsPairs; // an X server that sends a held key as release-press pairs
        bool pressedBefore; // the key's press was seen
        bool flaggedAutoRepeat; // the release says it is a repeat
        Follows follows; // a press waiting behind the release
        bool physical;
    };
    const Case cases[] = {
        {"a key never seen pressed", true, false, false, Follows::Nothing, true},
        {"a release flagged as a repeat", true, true, true, Follows::Nothing, false},
        {"no press follows", true, true, false, Follows::Nothing, true},
        {"the same key follows with the release's timestamp", true, true, false, Follows::SameKeySameTime, false},
        {"the same key follows later", true, true, false, Follows::SameKeyLater, true},
        {"another key follows with the release's timestamp", true, true, false, Follows::OtherKeySameTime, true},
        // Where a held key comes as presses alone, a release is the user's,
        // whatever is queued behind it, unless Qt flags it.
        {"presses alone: a release flagged as a repeat", false, true, true, Follows::Nothing, false},
        {"presses alone: the same key follows at once", false, true, false, Follows::SameKeySameTime, true},
    };
    // Every case has keys of its own: a filter remembers which keys are down.
    int key = Qt::Key_A;
    for (const Case& c : cases) {
        const int otherKey = key + 1;
        KeyReleaseFilter filter(c.repeatsComeAsPairs);
        PressWatcher window(filter);
        if (c.pressedBefore)
            QCoreApplication::sendEvent(&window, Key(QEvent::KeyPress, key, 400).get());
        switch (c.follows) {
        case Follows::Nothing: break;
        case Follows::SameKeySameTime:
            QCoreApplication::postEvent(&window, Key(QEvent::KeyPress, key, 500).release());
            break;
        case Follows::SameKeyLater:
            QCoreApplication::postEvent(&window, Key(QEvent::KeyPress, key, 540).release());
            break;
        case Follows::OtherKeySameTime:
            QCoreApplication::postEvent(&window, Key(QEvent::KeyPress, otherKey, 500).release());
            break;
        }
        EXPECT_EQ(filter.IsPhysicalRelease(*Key(QEvent::KeyRelease, key, 500, c.flaggedAutoRepeat)), c.physical)
            << c.what;
        QCoreApplication::sendPostedEvents();
        key += 2;
    }
}

// The windows' filter on this display (offscreen here; on X the server is
// asked to send held keys as presses alone): a release is decided at once,
// before anything waiting behind it in the queue, such as a timer that fell
// due meanwhile, can run.
TEST(KeyReleaseFilter, OnTheDisplayAReleaseIsDecidedBeforeAnythingQueuedBehindIt)
{
    KeyReleaseFilter& filter = KeyReleaseFilter::ForDisplay();
    QObject receiver;
    QWidget window;
    bool queuedRan = false;
    filter.NotePress(*Key(QEvent::KeyPress, Qt::Key_Escape, 100));
    QMetaObject::invokeMethod(
        &receiver, [&] { queuedRan = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(filter.IsPhysicalRelease(*Key(QEvent::KeyRelease, Qt::Key_Escape, 100)));
    EXPECT_FALSE(queuedRan);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(queuedRan);
}

// The release of a key counts in this window wherever its press went: here,
// on a widget here, in another window (the dialog, a message box), in
// another program (no press seen). Only a key pressed while a message box of
// start-up was up is that box's, until it is pressed again.
TEST(KeyReleaseFilter, AReleaseCountsWhereverItsPressWentButOnAStartUpBox)
{
    enum class Press { Here, OnAWidgetHere, InAnotherWindow, OnAStartUpBox };
    struct Case {
        const char* what;
        std::vector<Press> presses;
        bool released;
    };
    const Case cases[] = {
        {"pressed in this window", {Press::Here}, true},
        {"pressed on a widget of this window", {Press::OnAWidgetHere}, true},
        {"pressed in another window", {Press::InAnotherWindow}, true},
        {"never pressed in a window of the program", {}, true},
        {"pressed on a start-up box", {Press::OnAStartUpBox}, false},
        {"pressed here, then on a start-up box", {Press::Here, Press::OnAStartUpBox}, false},
        {"pressed on a start-up box, then here", {Press::OnAStartUpBox, Press::Here}, true},
        {"pressed on a start-up box, then in another window", {Press::OnAStartUpBox, Press::InAnotherWindow}, true},
    };
    for (const bool repeatsComeAsPairs : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (repeatsComeAsPairs ? ", repeats as pairs" : ""));
            KeyReleaseFilter filter(repeatsComeAsPairs);
            PressWatcher window(filter), other(filter);
            PressWatcher* const inside = new PressWatcher(filter, &window);
            const auto press = Key(QEvent::KeyPress, Qt::Key_Escape, 100);
            for (const Press where : c.presses)
                switch (where) {
                case Press::Here: QCoreApplication::sendEvent(&window, press.get()); break;
                case Press::OnAWidgetHere: QCoreApplication::sendEvent(inside, press.get()); break;
                case Press::InAnotherWindow: QCoreApplication::sendEvent(&other, press.get()); break;
                case Press::OnAStartUpBox: filter.NoteStartUpBoxPress(*press); break;
                }
            const auto key = filter.ReleasedKey(window, *Key(QEvent::KeyRelease, Qt::Key_Escape, 150));
            EXPECT_EQ(key.has_value(), c.released);
            // The box's key is up with its release: the next one counts.
            EXPECT_TRUE(filter.ReleasedKey(window, *Key(QEvent::KeyRelease, Qt::Key_Escape, 300)));
        }
}

} // namespace
