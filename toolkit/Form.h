// SPDX-License-Identifier: MIT
#pragma once

// A top-level window. Client sizes and the border are in device pixels: on a
// screen scaled by the desktop, a client width of 800 is 800 physical pixels
// and a border of 3 is 3 physical pixels, at any scale. The design bounds are
// in layout pixels, as the desktop scales them.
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
//
// Sizes and states go through the window system: a window manager or a
// Wayland compositor is asked, and the call waits, bounded, for its answer.
// Without one (a bare X server, the offscreen platform) the form sets the
// geometry itself.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TForm;

enum class TWindowState { wsNormal, wsMaximized };

// The keys the handlers look at, as virtual-key codes.
inline constexpr std::uint16_t VK_RETURN = 13;
inline constexpr std::uint16_t VK_ESCAPE = 27;

// Maps a Qt key to its virtual-key code.
std::uint16_t VirtualKey(int qtKey);

// A held key's releases. X servers repeat a held key as pairs of a release
// and a press with one timestamp, which Qt does not always flag as repeats.
// The windows note every key press they get; a release of a key seen pressed
// is physical only when no press of that key with its timestamp follows it
// within a short, bounded wait. A key never seen pressed is released at once.
void NoteKeyPress(const QKeyEvent& press);
bool IsPhysicalRelease(const QKeyEvent& release);

// The window size in layout pixels that comes closest to `devicePixels` at
// the scale `ratio`: of the two layout sizes around it, the one Qt turns into
// exactly `devicePixels` (it rounds), if either does; else the nearer one,
// the smaller on a tie.
int LayoutPixelsFor(int devicePixels, double ratio);

// A control that fills the height of its form's client area at its left edge.
class TLeftAligned {
public:
    virtual ~TLeftAligned() = default;
    virtual void AlignToClient(int left, int top, int clientHeight) = 0;
};

class FormWidget final : public QWidget {
public:
    explicit FormWidget(TForm& form) : form_(form) {}
    TForm& Form() const { return form_; }

    // Watches the native window for the window system's answers.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TForm& form_;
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
    void SetColor(QColor color);
    QColor Color() const { return color_; }
    void SetIcon(const QImage& icon);
    void SetDesignVisible(bool visible) { designVisible_ = visible; }
    void SetFixedClientSize(int width, int height);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    int ClientWidth() const;
    int ClientHeight() const;
    // The client area within the window, in device pixels.
    QRect DeviceClientRect() const;
    // A window given a size is no longer maximized.
    void SetClientWidth(int width);
    void SetClientHeight(int height);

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

    void SetActiveControl(QWidget* control);

    std::function<void()> OnActivate;
    std::function<void()> OnClose;
    std::function<void()> OnResize;
    std::function<void()> OnDblClick;
    std::function<void(std::uint16_t& key)> OnKeyUp;

    QWidget* Widget() const { return widget_; }
    void AddLeftAligned(TLeftAligned* control);

    // Called by TApplication::CreateForm once construction is over: shows a
    // form designed visible.
    void AfterConstruction();

    // Raises OnResize if the client size differs from the one last reported.
    void NotifySizeChange();

    // Raised by the widget.
    void KeyUp(std::uint16_t key);
    void DoubleClicked();
    bool CloseRequested(); // true when the window may close

    // Raised by the widget's native window: the window system's own report
    // of a new size or a new state.
    void SizeAnswered(QSize size);
    void StateAnswered(bool maximized);

private:
    void AlignControls();
    void LeaveMaximized();
    double PixelRatio() const;
    QSize DeviceSize() const;
    // The window size in layout pixels that comes closest to a client size
    // in device pixels.
    int LayoutFor(int clientDevicePixels) const;
    void WatchWindow();
    void ResizeWindow(QSize size);
    void SetDeviceSize(QSize size);
    void RequestMaximized(bool maximized);
    void MakeTransientForMainForm();
    void PlaceOverMainForm();
    void WidenForCaptionUnderDecoration();
    static void ReleaseHeldSizes();

    QPointer<FormWidget> widget_;
    std::string caption_;
    bool titleSyncPosted_ = false;
    int borderWidth_ = 0;
    QColor color_;
    bool designVisible_ = false;
    bool activated_ = false;
    bool modal_ = false;
    int modalResult_ = 0;
    QSize reportedClientSize_;
    QRect normalGeometry_;
    bool watchingWindow_ = false;
    int sizeAnswers_ = 0;
    QSize answeredSize_;
    int stateAnswers_ = 0;
    bool answeredMaximized_ = false;
    int resizeHolds_ = 0;
    bool sizeHeld_ = false;
    QPointer<QWidget> activeControl_;
    std::vector<TLeftAligned*> leftAligned_;
};
