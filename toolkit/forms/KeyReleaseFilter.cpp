// SPDX-License-Identifier: MIT
#include "toolkit/forms/KeyReleaseFilter.h"

#include "toolkit/forms/Keys.h"
#include "toolkit/native/X11.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The press of a repeat pair reaches the program within a fraction of a
// millisecond of its release; the bound leaves room for a busy machine and
// is still far below what a user notices.
constexpr int RepeatPressWaitMs = 50;

} // namespace

// A release waiting for the press that would make it half of a repeat pair.
struct KeyReleaseFilter::RepeatWait {
    int key;
    quint64 timestamp;
    QEventLoop* loop;
    bool repeated = false;
};

KeyReleaseFilter& KeyReleaseFilter::ForDisplay()
{
    static KeyReleaseFilter filter(QGuiApplication::platformName() == QLatin1String("xcb")
                                   && !native::UseX11DetectableAutoRepeat());
    return filter;
}

void KeyReleaseFilter::NotePress(const QKeyEvent& press)
{
    keysDown_.insert(press.key());
    boxKeys_.erase(press.key());
    for (RepeatWait* wait : waits_)
        if (wait->key == press.key() && wait->timestamp == press.timestamp()) {
            wait->repeated = true;
            wait->loop->quit();
        }
}

bool KeyReleaseFilter::IsPhysicalRelease(const QKeyEvent& release)
{
    if (release.isAutoRepeat())
        return false;
    if (keysDown_.erase(release.key()) == 0 || !repeatsComeAsPairs_)
        return true;
    QEventLoop loop;
    RepeatWait wait{release.key(), release.timestamp(), &loop};
    waits_.push_back(&wait);
    QTimer::singleShot(RepeatPressWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    std::erase(waits_, &wait);
    return !wait.repeated;
}

std::optional<std::uint16_t> KeyReleaseFilter::ReleasedKey(const QWidget& widget, const QKeyEvent& release)
{
    if (!release.isAutoRepeat() && boxKeys_.erase(release.key()) != 0) {
        // The tail of the key that closed a start-up box: it is up now.
        keysDown_.erase(release.key());
        return std::nullopt;
    }
    const QPointer<const QWidget> alive(&widget);
    if (!IsPhysicalRelease(release) || !alive)
        return std::nullopt;
    return VirtualKey(release.key());
}
