// SPDX-License-Identifier: MIT
#include "toolkit/forms/WindowSizer.h"

#include "toolkit/forms/DevicePixels.h"
#include "toolkit/native/WaylandTiling.h"
#include "toolkit/native/WindowSystem.h"
#include "toolkit/native/X11.h"

#include <QMargins>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

WindowSizer::WindowSizer(QWidget& window, std::function<void()> sizeChanged)
    : window_(window), sizeChanged_(std::move(sizeChanged))
{
}

double WindowSizer::PixelRatio() const { return window_.devicePixelRatioF(); }

// A Wayland compositor at a fractional scale shows a window of layout size L
// as L x scale physical pixels and stretches Qt's rounded buffer over them,
// blurring it or losing a row; so there a size is asked whose device size is
// whole. Elsewhere the window is as large as Qt's buffer.
int WindowSizer::LayoutPixelsToAsk(int devicePixels) const
{
    return native::IsWayland() ? WholeLayoutPixelsFor(devicePixels, PixelRatio())
                               : LayoutPixelsFor(devicePixels, PixelRatio());
}

// Qt sizes the backing store from its layout size, which rounds a size the
// window manager sets on a scaled screen; so on X the exact size is asked of
// the server. It is taken only when it is the size Qt's own was rounded from:
// the server may be ahead of or behind the events Qt has handled, and the
// fits follow those events.
QSize WindowSizer::DeviceSize() const
{
    const QSize layout = window_.size();
    const double ratio = PixelRatio();
    if (ratio == 1.0)
        return layout;
    const QSize onServer = native::X11WindowSize(window_.windowHandle());
    if (onServer.isValid() && ToLayoutSize(onServer, ratio) == layout)
        return onServer;
    return ToDeviceSize(layout, ratio);
}

QRect WindowSizer::DeviceClientRect() const
{
    const QSize size = DeviceSize();
    return QRect(border_, border_, std::max(0, size.width() - 2 * border_), std::max(0, size.height() - 2 * border_));
}

void WindowSizer::SetClientWidth(int width)
{
    LeaveMaximized();
    const QSize wanted(width + 2 * border_, DeviceSize().height());
    if (ResizeWindow(QSize(LayoutPixelsToAsk(wanted.width()), window_.height())))
        SetDeviceSize(wanted);
}

void WindowSizer::SetClientHeight(int height)
{
    LeaveMaximized();
    const QSize wanted(DeviceSize().width(), height + 2 * border_);
    if (ResizeWindow(QSize(window_.width(), LayoutPixelsToAsk(wanted.height()))))
        SetDeviceSize(wanted);
}

// A window of the size the program chose (neither maximized, full screen nor
// tiled, where the compositor decides) takes the nearest size that is whole at the
// new ratio: the first size, chosen before the compositor said its scale, or
// a typed one, on a screen of another scale.
void WindowSizer::PixelRatioChanged()
{
    constexpr Qt::WindowStates decided = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
    if (native::IsWayland() && window_.isVisible() && !(window_.windowState() & decided)
        && !native::WaylandTiled(window_.windowHandle())) {
        const QSize device = DeviceSize();
        const QSize whole(LayoutPixelsToAsk(device.width()), LayoutPixelsToAsk(device.height()));
        if (whole != window_.size()) {
            ResizeWindow(whole);
            return;
        }
    }
    sizeChanged_();
}

bool WindowSizer::Maximized() const { return window_.isMaximized(); }

void WindowSizer::SetMaximized(bool maximized)
{
    if (maximized == Maximized())
        return;
    if (native::DecidesGeometry() && window_.isVisible()) {
        RequestMaximized(maximized);
    } else if (maximized) {
        normalGeometry_ = window_.geometry();
        // Nobody else would make the window fill the screen. The geometry
        // goes first: setting it takes a window out of the maximized state.
        if (QScreen* screen = window_.screen())
            window_.setGeometry(screen->availableGeometry());
        window_.setWindowState(Qt::WindowMaximized);
    } else {
        // Nobody else keeps the size the window had before.
        window_.setWindowState(Qt::WindowNoState);
        if (normalGeometry_.isValid())
            window_.setGeometry(normalGeometry_);
    }
    sizeChanged_();
}

// Full screen too: a typed size is the window's own, not the screen's.
void WindowSizer::LeaveMaximized()
{
    constexpr Qt::WindowStates Filling = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!(window_.windowState() & Filling))
        return;
    if (native::DecidesGeometry() && window_.isVisible())
        RequestStates(window_.windowState() & ~Filling);
    else
        window_.setWindowState(window_.windowState() & ~Filling);
}

// On a scaled screen some device sizes are no whole number of layout pixels,
// and a size set in layout pixels rounds the other side again. On X the exact
// size is then asked of the server itself, and the call waits, bounded, until
// Qt has taken it in.
void WindowSizer::SetDeviceSize(QSize size)
{
    if (PixelRatio() == 1.0 || DeviceSize() == size || !window_.isVisible()
        || !native::SetX11WindowSize(window_.windowHandle(), size))
        return;
    ++holds_;
    native::AwaitAnswer([&] { return DeviceSize() == size; });
    --holds_;
    sizeChanged_();
}

void WindowSizer::Watch()
{
    if (watching_ || !window_.windowHandle())
        return;
    window_.windowHandle()->installEventFilter(this);
    watching_ = true;
}

bool WindowSizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.windowHandle()) {
        if (event->type() == QEvent::Resize) {
            answeredSize_ = static_cast<QResizeEvent*>(event)->size();
            ++sizeAnswers_;
        } else if (event->type() == QEvent::WindowStateChange) {
            answeredStates_ = window_.windowHandle()->windowStates();
            ++stateAnswers_;
        }
    }
    return false;
}

// Sets the window's size and, where the window system decides, waits for its
// answer; the size it grants is reported once, at the end. True when the
// window has the size asked.
//
// An X window manager may grant another size than the one asked (it keeps
// windows inside the work area, say): its answer is then a different size,
// and any new size counts as the answer. One that refuses a request may say
// so with a synthetic ConfigureNotify of the geometry the window keeps (i3,
// for a tiled window), which is its answer too; one that refuses it whole
// says nothing at all, so a size that the window manager's limits bring
// back to the current one is not asked. Either way the widget ends with the
// size the window really has.
bool WindowSizer::ResizeWindow(QSize layoutSize)
{
    // A compositor shows a tiled window at its tile's size whatever size it
    // commits, so the size is not asked: the tile's size is the answer, as
    // an X tiler's refusal is.
    if (layoutSize != window_.size() && !native::WaylandTiled(window_.windowHandle())) {
        Watch();
        ++holds_;
        const bool waits = window_.isVisible() && native::DecidesGeometry();
        const QSize before = NativeSize();
        if (!waits || native::IsWayland() || SizeWithinLimits(layoutSize) != before) {
            const int answers = sizeAnswers_;
            QWindow* const native = window_.windowHandle();
            const int refusals = native::X11SyntheticConfiguresOf(native).count;
            const QSize onServer = native::X11WindowSize(native);
            window_.resize(layoutSize);
            const auto refused = [&] {
                const native::X11SyntheticConfigures configures = native::X11SyntheticConfiguresOf(native);
                return configures.count > refusals && configures.size == onServer;
            };
            if (waits && native::IsWayland())
                AwaitCompositorShowing(layoutSize, answers);
            else if (waits)
                native::AwaitAnswer([&] {
                    return (sizeAnswers_ > answers && (answeredSize_ == layoutSize || answeredSize_ != before))
                           || refused();
                });
        }
        if (waits)
            TakeNativeSize();
        --holds_;
    }
    sizeChanged_();
    return window_.size() == layoutSize;
}

// A Wayland window takes the size it asks for at once, and the compositor
// may send another later. One it sent before it saw the window's new size,
// such as the reactivation that follows a closed dialog with the size the
// window had before, arrives before the compositor has shown a frame of
// that size; such a size is no answer, and the size is asked once more.
// Whatever the compositor sends after that, or once it has shown the new
// size, is its order (a tile's size, the user's drag).
void WindowSizer::AwaitCompositorShowing(QSize layoutSize, int answers)
{
    QWindow* const native = window_.windowHandle();
    if (!native)
        return;
    bool askedAgain = false;
    native::AwaitAnswerOrFrame(*native, [&] {
        if (!askedAgain && sizeAnswers_ > answers && answeredSize_ != layoutSize) {
            askedAgain = true;
            window_.resize(layoutSize);
        }
        return false;
    });
    if (askedAgain)
        native::AwaitAnswerOrFrame(*native, [] { return false; });
}

// The window's size in layout pixels as the window system has it: on X the
// server's, which Qt's own record follows only once an answer comes, and
// which a request refused whole leaves as it was.
QSize WindowSizer::NativeSize() const
{
    const QSize onServer = native::X11WindowSize(window_.windowHandle());
    if (!onServer.isValid())
        return window_.windowHandle() ? window_.windowHandle()->size() : window_.size();
    return ToLayoutSize(onServer, PixelRatio());
}

// `size` within the window's own minimum and maximum (the size hints the
// window manager reads) and within the work area of its screen, less the
// window manager's frame.
QSize WindowSizer::SizeWithinLimits(QSize size) const
{
    QSize largest = window_.maximumSize();
    if (const QScreen* screen = window_.screen()) {
        const QMargins frame = window_.windowHandle() ? window_.windowHandle()->frameMargins() : QMargins();
        const QSize area = screen->availableGeometry().size().shrunkBy(frame);
        largest = largest.boundedTo(area);
    }
    return size.expandedTo(window_.minimumSize()).boundedTo(largest.expandedTo(window_.minimumSize()));
}

// Qt takes a size as soon as it is asked; where the window system refused
// it, the window takes back the size it really has. Asked again, that size
// changes nothing on the screen.
void WindowSizer::TakeNativeSize()
{
    const QSize native = NativeSize();
    if (window_.size() != native)
        window_.resize(native);
}

// Asks the window manager or compositor for the maximized or the normal
// state, and waits until it reports both the state and the size that comes
// with it. It keeps the normal size itself, so a window returned to normal
// gets back the size it had before.
//
// A Wayland compositor answers with a configure, which reaches the window as
// its state and, when the size changes, a size together: the first state
// that comes is the answer, also one without the state asked (sway, which
// never maximizes a window, says so).
void WindowSizer::RequestMaximized(bool maximized)
{
    const Qt::WindowStates others = window_.windowState() & ~Qt::WindowMaximized;
    RequestStates(maximized ? others | Qt::WindowMaximized : others);
}

// An X window manager that does not maximize (i3 4.22) sends no answer: the
// request goes out, and nothing is waited for.
void WindowSizer::RequestStates(Qt::WindowStates wanted)
{
    const bool fullScreenChanges = (wanted ^ window_.windowState()) & Qt::WindowFullScreen;
    if (!native::IsWayland() && !fullScreenChanges && !native::X11WindowManagerMaximizes()) {
        window_.setWindowState(wanted);
        return;
    }
    Watch();
    ++holds_;
    const int states = stateAnswers_, sizes = sizeAnswers_;
    constexpr Qt::WindowStates Asked = Qt::WindowMaximized | Qt::WindowFullScreen;
    window_.setWindowState(wanted);
    native::AwaitAnswer([&] {
        if (native::IsWayland())
            return stateAnswers_ > states;
        return stateAnswers_ > states && (answeredStates_ & Asked) == (wanted & Asked) && sizeAnswers_ > sizes;
    });
    --holds_;
}
