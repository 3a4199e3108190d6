// SPDX-License-Identifier: MIT
#include "toolkit/native/WindowSystem.h"

#include "toolkit/native/X11.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

namespace native {

namespace {

// Tells whether the window system decides sizes and states, and waits for its answer by polling a
// condition between rounds of event processing.
constexpr int AnswerBoundMs = 1500;

} // namespace

bool IsWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool DecidesGeometry() { return IsWayland() || X11WindowManagerRunning(); }

void AwaitAnswer(const std::function<bool()>& answered)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!answered() && !elapsed.hasExpired(AnswerBoundMs)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
        // Asked again so that an answer just processed ends the wait without another sleep.
        if (!answered())
            QThread::msleep(1);
    }
}

} // namespace native
