// SPDX-License-Identifier: MIT
#include "toolkit/native/WindowSystem.h"

#include "toolkit/native/X11.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

namespace native {

namespace {

constexpr int AnswerBoundMs = 1500;

// Qt paints on 15-, 16-, 24-, 30- and 32-bit screens.
constexpr int FewestPaintableBits = 15;

} // namespace

bool IsWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool DecidesGeometry() { return IsWayland() || X11WindowManagerRunning(); }

void AwaitAnswer(const std::function<bool()>& answered)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!answered() && !elapsed.hasExpired(AnswerBoundMs)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
        if (!answered())
            QThread::msleep(1);
    }
}

int UnpaintableScreenDepth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() >= FewestPaintableBits)
        return 0;
    return screen->depth();
}

} // namespace native
