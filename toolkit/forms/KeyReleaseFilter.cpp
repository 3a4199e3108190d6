// SPDX-License-Identifier: MIT
#include "toolkit/forms/KeyReleaseFilter.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <set>
#include <vector>

namespace {

// A release waiting for the press that would make it half of a repeat pair.
struct RepeatWait {
    int key;
    quint64 timestamp;
    QEventLoop* loop;
    bool repeated = false;
};

// The press of a repeat pair reaches the program within a fraction of a
// millisecond of its release; the bound leaves room for a busy machine and
// is still far below what a user notices.
constexpr int RepeatPressWaitMs = 50;

std::set<int>& KeysDown()
{
    static std::set<int> keys;
    return keys;
}

std::vector<RepeatWait*>& RepeatWaits()
{
    static std::vector<RepeatWait*> waits;
    return waits;
}

} // namespace

void NoteKeyPress(const QKeyEvent& press)
{
    KeysDown().insert(press.key());
    for (RepeatWait* wait : RepeatWaits())
        if (wait->key == press.key() && wait->timestamp == press.timestamp()) {
            wait->repeated = true;
            wait->loop->quit();
        }
}

bool IsPhysicalRelease(const QKeyEvent& release)
{
    if (release.isAutoRepeat())
        return false;
    if (KeysDown().erase(release.key()) == 0)
        return true;
    QEventLoop loop;
    RepeatWait wait{release.key(), release.timestamp(), &loop};
    RepeatWaits().push_back(&wait);
    QTimer::singleShot(RepeatPressWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    std::erase(RepeatWaits(), &wait);
    return !wait.repeated;
}
