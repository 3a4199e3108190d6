// SPDX-License-Identifier: MIT
#include "toolkit/native/WindowSystem.h"

#include "toolkit/native/X11.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QVersionNumber>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace native {

namespace {

constexpr int AnswerBoundMs = 1500;

} // namespace

// Asked of Qt once for an application: a caption asks it for every line of a
// picture.
bool IsWayland()
{
    static const QGuiApplication* askedOf = nullptr;
    static bool wayland = false;
    if (qGuiApp != askedOf) {
        askedOf = qGuiApp;
        wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }
    return wayland;
}

bool DecidesGeometry() { return IsWayland() || X11WindowManagerRunning(); }

bool ModalityReachesWindowSystem() { return !IsWayland() || QLibraryInfo::version() >= QVersionNumber(6, 8); }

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

namespace {

// Counts the update requests of a window, each of which repaints and
// commits a frame. Qt's Wayland window holds a request back until the
// compositor has answered the frame callback of the last frame committed,
// so the second one is an answer.
class FrameWatch final : public QObject {
public:
    explicit FrameWatch(QWindow& window) : window_(&window) { window.installEventFilter(this); }
    ~FrameWatch() override
    {
        if (window_)
            window_->removeEventFilter(this);
    }
    int Updates() const { return updates_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::UpdateRequest) {
            ++updates_;
            // Asked once the frame this request paints is committed.
            if (updates_ == 1)
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (window_)
                            window_->requestUpdate();
                    },
                    Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWindow> window_;
    int updates_ = 0;
};

} // namespace

void AwaitAnswerOrFrame(QWindow& window, const std::function<bool()>& answered)
{
    if (!IsWayland()) {
        AwaitAnswer(answered);
        return;
    }
    const FrameWatch frames(window);
    window.requestUpdate();
    AwaitAnswer([&] { return answered() || frames.Updates() >= 2; });
}

// Qt 6.4 stops its Wayland event thread when the application object goes,
// and waits for it; that thread may sit inside libwayland waiting for
// another reader of the connection that prepared a read and never takes
// it, and then the program never ends (seen under mutter and KWin after a
// long run, with activation requests still unanswered). Nothing is lost by
// leaving without it: the windows are destroyed, Qt sends what it has
// queued each time its loop wakes, and the compositor frees whatever a
// client held once its connection closes. The sanitizer build's leak check,
// which runs at exit, is left out with it; its tests run on X and the
// offscreen platform.
void EndOnWayland(int status)
{
    if (!IsWayland())
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace native
