// SPDX-License-Identifier: MIT
#pragma once

// A top-level window's size in device pixels and its maximized state, asked
// of the window system and taken from its answers.
//
// Sizes are in device pixels: on a screen scaled by the desktop, a client
// width of 800 is 800 physical pixels and a border of 3 is 3 physical pixels,
// at any scale. Qt keeps window sizes in whole layout pixels and rounds them
// (DevicePixels.h), so a size is asked in the layout size that gives it, and
// on X the device size is asked of the server where no layout size does.
//
// Where the window system decides (a Wayland compositor, an X window manager)
// a request waits for its answer, which may be another size than the one
// asked, and the window's size is then the one granted; elsewhere the
// window's own geometry is set at once.

#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

class WindowSizer final : public QObject {
public:
    // `sizeChanged` runs once a request has been answered, and whenever the
    // size may have changed outside a request.
    WindowSizer(QWidget& window, std::function<void()> sizeChanged);

    void SetBorder(int width) { border_ = width; }
    int Border() const { return border_; }

    QSize DeviceSize() const;
    // The client area within the window: all of it but the border.
    QRect DeviceClientRect() const;

    // A window given a size is no longer maximized, nor full screen.
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    bool Maximized() const;
    void SetMaximized(bool maximized);

    // The device pixel ratio has changed (a scale the compositor announces
    // after the first frame, a screen of another scale), and with it the
    // window's size in device pixels, though Qt reports no new size.
    void PixelRatioChanged();

    // While a request waits for its answer, the size changes on the way are
    // not reported; the size granted is reported once, at the end.
    bool Answering() const { return holds_ > 0; }

    // The native window is made anew when the window changes its parent.
    void WindowReplaced() { watching_ = false; }

protected:
    // The window system's own reports of a new size or state reach the
    // native window; a size set on the widget reaches the widget only.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double PixelRatio() const;
    int LayoutPixelsToAsk(int devicePixels) const;
    void Watch();
    void LeaveMaximized();
    bool ResizeWindow(QSize layoutSize);
    QSize NativeSize() const;
    QSize SizeWithinLimits(QSize size) const;
    void TakeNativeSize();
    void SetDeviceSize(QSize size);
    void RequestMaximized(bool maximized);
    void RequestStates(Qt::WindowStates wanted);
    void AwaitCompositorShowing(QSize layoutSize, int answers);

    QWidget& window_;
    std::function<void()> sizeChanged_;
    int border_ = 0;
    QRect normalGeometry_;
    bool watching_ = false;
    int holds_ = 0;
    int sizeAnswers_ = 0;
    QSize answeredSize_;
    int stateAnswers_ = 0;
    Qt::WindowStates answeredStates_;
};
