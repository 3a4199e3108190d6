// SPDX-License-Identifier: MIT
// The key-release filter's decisions: an X server repeats a held key as a
// release and a press with one timestamp, and only a release that no such
// press follows is the user letting go of the key.

#include "toolkit/forms/KeyReleaseFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Notes the presses that reach it, as the windows do.
class PressWatcher final : public QObject {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::event(event);
        NoteKeyPress(*static_cast<QKeyEvent*>(event));
        return true;
    }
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
        bool pressedBefore;     // the key's press was seen
        bool flaggedAutoRepeat; // the release says it is a repeat
        Follows follows;        // a press waiting behind the release
        bool physical;
    };
    const Case cases[] = {
        {"a key never seen pressed", false, false, Follows::Nothing, true},
        {"a release flagged as a repeat", true, true, Follows::Nothing, false},
        {"no press follows", true, false, Follows::Nothing, true},
        {"the same key follows with the release's timestamp", true, false, Follows::SameKeySameTime, false},
        {"the same key follows later", true, false, Follows::SameKeyLater, true},
        {"another key follows with the release's timestamp", true, false, Follows::OtherKeySameTime, true},
    };
    // Every case has keys of its own: the filter remembers which keys are down.
    int key = Qt::Key_A;
    for (const Case& c : cases) {
        const int otherKey = key + 1;
        PressWatcher window;
        if (c.pressedBefore)
            QCoreApplication::sendEvent(&window, Key(QEvent::KeyPress, key, 400).get());
        switch (c.follows) {
        case Follows::Nothing: break;
        case Follows::SameKeySameTime: QCoreApplication::postEvent(&window, Key(QEvent::KeyPress, key, 500).release()); break;
        case Follows::SameKeyLater: QCoreApplication::postEvent(&window, Key(QEvent::KeyPress, key, 540).release()); break;
        case Follows::OtherKeySameTime: QCoreApplication::postEvent(&window, Key(QEvent::KeyPress, otherKey, 500).release()); break;
        }
        EXPECT_EQ(IsPhysicalRelease(*Key(QEvent::KeyRelease, key, 500, c.flaggedAutoRepeat)), c.physical) << c.what;
        QCoreApplication::sendPostedEvents();
        key += 2;
    }
}

} // namespace
