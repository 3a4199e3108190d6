// SPDX-License-Identifier: MIT
#pragma once

// A top-level window. Client sizes and the border are in device pixels (see
// WindowSizer.h); the design bounds are in layout pixels, as the desktop
// scales them.
//
// The events follow the rules the handlers rely on, whatever the window
// manager (or none) does:
// - OnActivate runs once, at the first show; focus changes, message boxes and
//   modal forms never raise it again.
// - OnResize runs whenever the client size changes once the form has been
//   shown, the first time right after OnActivate; setting the client size or
//   maximizing raises it before the call returns.
// - OnClose runs when the user closes the form; closing the main form then
//   requests the end of the program.
// - While a modal form is up, the other forms hold their resize notifications
//   (a window manager may resize them all the same); the last size is
//   reported once the modal form has closed and its caller has returned.

#include "toolkit/forms/Graphics.h"
#include "toolkit/forms/Keys.h"
#include "toolkit/forms/WindowSizer.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FormWidget;

// `window` moved as little as it takes to lie inside `area`; a window larger
// than the area keeps its top-left corner inside it.
QRect WithinArea(const QRect& window, const QRect& area);

enum class TWindowState { wsNormal, wsMaximized };

// A control that can hold the keyboard focus: a form's active control.
class Focusable {
public:
    virtual ~Focusable() = default;
    // The widget that takes the focus for this control.
    virtual QWidget* FocusWidget() const = 0;
};

// A control that fills the height of its form's client area at its left edge.
class TLeftAligned {
public:
    virtual ~TLeftAligned() = default;
    virtual void AlignToClient(int left, int top, int clientHeight) = 0;
};

class TForm {
public:
    TForm();
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // Design-time settings.
    void SetBounds(int left, int top, int width, int height);
    void SetBorderWidth(int width);
    // clWindow gives the form the desktop's window colour, which its
    // controls take too.
    void SetColor(TColor color);
    // The font of the form and of every control that sets none of its own;
    // the height is the character height in pixels.
    void SetFontName(const std::string& name);
    void SetFontHeight(int pixels);
    void SetIcon(const QImage& icon);
    void SetDesignVisible(bool visible) { designVisible_ = visible; }
    void SetFixedClientSize(int width, int height);
    // The control that has the focus when the form first shows.
    void SetActiveControl(const Focusable* control);

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    int ClientWidth() const { return DeviceClientRect().width(); }
    int ClientHeight() const { return DeviceClientRect().height(); }
    // A window given a size is no longer maximized.
    void SetClientWidth(int width) { sizer_.SetClientWidth(width); }
    void SetClientHeight(int height) { sizer_.SetClientHeight(height); }

    bool Visible() const;
    void SetVisible(bool visible);

    // Read from the window itself: a user or the window manager may have
    // changed it since it was last set.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    // Shows the form modally and runs a nested loop until ModalResult is set
    // (or the program is ending, which gives 2); hides it and returns the
    // result.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    bool Modal() const { return modal_; }

    std::function<void()> OnActivate;
    std::function<void()> OnClose;
    std::function<void()> OnResize;
    std::function<void()> OnDblClick;
    std::function<void(std::uint16_t& key)> OnKeyUp;

    // The toolkit's side, below the handlers: the form's widget, its
    // controls and the application call these.

    QWidget* Widget() const;
    // The colour set, or none where the form takes the desktop's.
    QColor Color() const { return color_; }
    // The client area within the window, in device pixels.
    QRect DeviceClientRect() const { return sizer_.DeviceClientRect(); }
    void AddLeftAligned(TLeftAligned* control);

    // Once construction is over: shows a form designed visible.
    void AfterConstruction();

    // Raises OnResize if the client size or the device pixel ratio differs
    // from the one last reported: at a new ratio the grid's cells stand for
    // other layout pixels, so it is fitted again as for a new size.
    void NotifySizeChange();
    // A new device pixel ratio, from the widget.
    void PixelRatioChanged() { sizer_.PixelRatioChanged(); }

    // Raised by the widget.
    void KeyUp(std::uint16_t key);
    void DoubleClicked();
    bool CloseRequested(); // true when the window may close

private:
    void AlignControls();
    void MakeTransientForMainForm();
    void PlaceOverMainForm();
    static void ReleaseHeldSizes();

    QPointer<FormWidget> widget_;
    WindowSizer sizer_;
    std::string caption_;
    bool titleSyncPosted_ = false;
    QColor color_;
    bool designVisible_ = false;
    bool activated_ = false;
    bool modal_ = false;
    int modalResult_ = 0;
    QSize reportedClientSize_;
    double reportedPixelRatio_ = 0;
    bool sizeHeld_ = false;
    QPointer<QWidget> activeControl_;
    std::vector<TLeftAligned*> leftAligned_;
};
