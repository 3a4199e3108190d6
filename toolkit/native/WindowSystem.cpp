// SPDX-License-Identifier: MIT
#include "toolkit/native/WindowSystem.h"

#include "toolkit/native/X11.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && QT_CONFIG(wayland)
#include <cstdint>
#include <cstring>
#include <wayland-client.h>
#endif

namespace native {

namespace {

// Tells whether the window system decides sizes and states, and waits for its answer by polling a
// condition between rounds of event processing.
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

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && QT_CONFIG(wayland)
namespace {

// Whether the compositor offers xdg_wm_dialog_v1, through which Qt tells it
// which window is modal. Asked on an event queue of the program's own, which
// libwayland keeps apart from Qt's: Qt's event thread reads the same
// connection.
bool CompositorTakesModalDialogs()
{
    auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    wl_display* display = wayland ? wayland->display() : nullptr;
    if (!display)
        return false;
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* ours = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(ours), queue);
    wl_registry* registry = wl_display_get_registry(ours);
    static const wl_registry_listener listener{
        [](void* offered, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            if (std::strcmp(interface, "xdg_wm_dialog_v1") == 0)
                *static_cast<bool*>(offered) = true;
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    bool offered = false;
    wl_registry_add_listener(registry, &listener, &offered);
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(ours);
    wl_event_queue_destroy(queue);
    return offered;
}

} // namespace
#endif

// Asked of the compositor once for an application.
bool ModalityReachesWindowSystem()
{
    if (!IsWayland())
        return true;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && QT_CONFIG(wayland)
    static const QGuiApplication* askedOf = nullptr;
    static bool offered = false;
    if (qGuiApp != askedOf) {
        askedOf = qGuiApp;
        offered = CompositorTakesModalDialogs();
    }
    return offered;
#else
    return false;
#endif
}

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
