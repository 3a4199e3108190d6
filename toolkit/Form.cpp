// SPDX-License-Identifier: MIT
#include "toolkit/Form.h"

#include "toolkit/Application.h"
#include "toolkit/X11.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>


#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

// The window frame that the outer size of SetBounds includes: a sizeable
// border on each side and a title bar. The window manager draws the real one.
constexpr int FrameSide = 4;
constexpr int TitleBar = 24;

// How long a window manager or compositor gets to answer a request for a
// size or a state. They answer within milliseconds; the bound only keeps a
// window system that never answers from stopping the program.
constexpr int AnswerBoundMs = 1500;

// The forms that are up modally, innermost last, and every form there is.
std::vector<TForm*> ModalForms;
std::vector<TForm*> AllForms;

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Whether sizes and states are the window system's to grant: a Wayland
// compositor always decides them, an X server only when a window manager
// runs. Elsewhere the form's own requests take effect at once.
bool WindowSystemDecidesGeometry()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    return X11WindowManagerRunning();
}

// Processes the window system's events until `answered` holds or the bound
// has passed. Input and timers wait meanwhile, so no handler runs inside the
// request.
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

} // namespace

std::uint16_t VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    default:
        // Letters, digits and the blank carry their character code.
        return (qtKey >= 0x20 && qtKey < 0x7f) ? static_cast<std::uint16_t>(qtKey) : 0;
    }
}

void FormWidget::resizeEvent(QResizeEvent*) { form_.NotifySizeChange(); }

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

void FormWidget::keyPressEvent(QKeyEvent* event)
{
    NoteKeyPress(*event);
    QWidget::keyPressEvent(event);
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Events the native window gets come from the window system; a size the
    // form sets itself reaches the widget only.
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Resize)
            form_.SizeAnswered(static_cast<QResizeEvent*>(event)->size());
        else if (event->type() == QEvent::WindowStateChange)
            form_.StateAnswered(windowHandle()->windowStates() & Qt::WindowMaximized);
    }
    return false;
}

void FormWidget::keyReleaseEvent(QKeyEvent* event)
{
    const QPointer<FormWidget> alive(this);
    if (IsPhysicalRelease(*event) && alive)
        form_.KeyUp(VirtualKey(event->key()));
}

void FormWidget::mouseDoubleClickEvent(QMouseEvent*) { form_.DoubleClicked(); }

void FormWidget::closeEvent(QCloseEvent* event)
{
    if (form_.CloseRequested())
        event->accept();
    else
        event->ignore();
}

void FormWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = form_.Color();
    painter.fillRect(rect(), colour.isValid() ? colour : palette().color(backgroundRole()));
}

TForm::TForm() : widget_(new FormWidget(*this))
{
    widget_->setAutoFillBackground(false);
    widget_->setAttribute(Qt::WA_OpaquePaintEvent);
    AllForms.push_back(this);
}

TForm::~TForm()
{
    std::erase(AllForms, this);
    std::erase(ModalForms, this);
    delete widget_;
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    widget_->move(left, top);
    widget_->resize(width - 2 * FrameSide, height - 2 * FrameSide - TitleBar);
}

void TForm::SetBorderWidth(int width)
{
    borderWidth_ = width;
    AlignControls();
}

// Kept out of the palette, which a modal form parented to this one would
// inherit.
void TForm::SetColor(QColor color)
{
    color_ = color;
    widget_->update();
}

void TForm::SetIcon(const QImage& icon) { widget_->setWindowIcon(QIcon(QPixmap::fromImage(icon))); }

void TForm::SetFixedClientSize(int width, int height) { widget_->setFixedSize(width, height); }

std::string TForm::Caption() const { return caption_; }

void TForm::SetCaption(const std::string& caption)
{
    caption_ = caption;
    if (!SetX11Title(widget_, caption)) {
        widget_->setWindowTitle(Latin1(caption));
        return;
    }
    // On X the title went to the server itself; Qt's record of it follows
    // once the queue is next dispatched, once for a run of captions.
    if (titleSyncPosted_)
        return;
    titleSyncPosted_ = true;
    QMetaObject::invokeMethod(
        widget_,
        [this] {
            titleSyncPosted_ = false;
            widget_->setWindowTitle(Latin1(caption_));
        },
        Qt::QueuedConnection);
}

double TForm::PixelRatio() const { return widget_->devicePixelRatioF(); }

// Qt keeps window sizes in whole layout pixels and sizes the backing store
// from them. On a scaled screen that rounds a size the window manager sets,
// so on X the exact size is asked of the server. It is taken only when it is
// the size Qt's own was rounded from: the server may be ahead of or behind the
// events Qt has handled, and the fits follow those events.
QSize TForm::DeviceSize() const
{
    const QSize layout = widget_->size();
    const double ratio = PixelRatio();
    if (ratio == 1.0)
        return layout;
    const QSize onServer = X11WindowSize(widget_);
    if (onServer.isValid() && qRound(onServer.width() / ratio) == layout.width()
        && qRound(onServer.height() / ratio) == layout.height())
        return onServer;
    return QSize(qRound(layout.width() * ratio), qRound(layout.height() * ratio));
}

int LayoutPixelsFor(int devicePixels, double ratio)
{
    const int below = static_cast<int>(std::floor(devicePixels / ratio));
    const int above = below + 1;
    if (qRound(below * ratio) == devicePixels)
        return below;
    if (qRound(above * ratio) == devicePixels)
        return above;
    return std::abs(qRound(below * ratio) - devicePixels) <= std::abs(qRound(above * ratio) - devicePixels) ? below
                                                                                                          : above;
}

int TForm::LayoutFor(int clientDevicePixels) const
{
    return LayoutPixelsFor(clientDevicePixels + 2 * borderWidth_, PixelRatio());
}

QRect TForm::DeviceClientRect() const
{
    const QSize size = DeviceSize();
    return QRect(borderWidth_, borderWidth_, std::max(0, size.width() - 2 * borderWidth_),
                 std::max(0, size.height() - 2 * borderWidth_));
}

int TForm::ClientWidth() const { return DeviceClientRect().width(); }

int TForm::ClientHeight() const { return DeviceClientRect().height(); }

void TForm::LeaveMaximized()
{
    if (!widget_->isMaximized())
        return;
    if (WindowSystemDecidesGeometry() && widget_->isVisible())
        RequestMaximized(false);
    else
        widget_->setWindowState(widget_->windowState() & ~Qt::WindowMaximized);
}

void TForm::SetClientWidth(int width)
{
    LeaveMaximized();
    const QSize wanted(width + 2 * borderWidth_, DeviceSize().height());
    ResizeWindow(QSize(LayoutFor(width), widget_->height()));
    SetDeviceSize(wanted);
}

void TForm::SetClientHeight(int height)
{
    LeaveMaximized();
    const QSize wanted(DeviceSize().width(), height + 2 * borderWidth_);
    ResizeWindow(QSize(widget_->width(), LayoutFor(height)));
    SetDeviceSize(wanted);
}

// On a scaled screen some device sizes are no whole number of layout pixels,
// and a size set in layout pixels rounds the other side again. On X the exact
// size is then asked of the server itself, and the call waits, bounded, until
// Qt has taken it in.
void TForm::SetDeviceSize(QSize size)
{
    if (PixelRatio() == 1.0 || DeviceSize() == size || !widget_->isVisible() || !SetX11WindowSize(widget_, size))
        return;
    ++resizeHolds_;
    AwaitAnswer([&] { return DeviceSize() == size; });
    --resizeHolds_;
    NotifySizeChange();
}

void TForm::WatchWindow()
{
    if (watchingWindow_ || !widget_->windowHandle())
        return;
    widget_->windowHandle()->installEventFilter(widget_);
    watchingWindow_ = true;
}

void TForm::SizeAnswered(QSize size)
{
    answeredSize_ = size;
    ++sizeAnswers_;
}

void TForm::StateAnswered(bool maximized)
{
    answeredMaximized_ = maximized;
    ++stateAnswers_;
}

// Sets the window's size and, where the window system decides, waits for it
// to grant the size; the size it grants is reported once, at the end.
void TForm::ResizeWindow(QSize size)
{
    if (size != widget_->size()) {
        WatchWindow();
        ++resizeHolds_;
        const int answers = sizeAnswers_;
        widget_->resize(size);
        if (widget_->isVisible() && WindowSystemDecidesGeometry())
            AwaitAnswer([&] { return sizeAnswers_ > answers && answeredSize_ == size; });
        --resizeHolds_;
    }
    NotifySizeChange();
}

// Asks the window manager or compositor for the maximized or the normal
// state, and waits until it reports both the state and the size that comes
// with it. It keeps the normal size itself, so a window returned to normal
// gets back the size it had before.
void TForm::RequestMaximized(bool maximized)
{
    WatchWindow();
    ++resizeHolds_;
    const int states = stateAnswers_, sizes = sizeAnswers_;
    const Qt::WindowStates others = widget_->windowState() & ~Qt::WindowMaximized;
    widget_->setWindowState(maximized ? others | Qt::WindowMaximized : others);
    AwaitAnswer([&] {
        return stateAnswers_ > states && answeredMaximized_ == maximized && sizeAnswers_ > sizes;
    });
    --resizeHolds_;
}

bool TForm::Visible() const { return widget_->isVisible(); }

void TForm::SetVisible(bool visible)
{
    if (!visible) {
        widget_->hide();
        return;
    }
    widget_->show();
    if (activated_)
        return;
    activated_ = true;
    if (activeControl_)
        activeControl_->setFocus();
    if (OnActivate)
        Application->Dispatch(OnActivate);
    AlignControls();
    reportedClientSize_ = DeviceClientRect().size();
    if (OnResize)
        Application->Dispatch(OnResize);
}

TWindowState TForm::WindowState() const
{
    return widget_->isMaximized() ? TWindowState::wsMaximized : TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    if (state == WindowState())
        return;
    if (WindowSystemDecidesGeometry() && widget_->isVisible()) {
        RequestMaximized(state == TWindowState::wsMaximized);
    } else if (state == TWindowState::wsMaximized) {
        normalGeometry_ = widget_->geometry();
        // Nobody else would make the window fill the screen. The geometry
        // goes first: setting it takes a window out of the maximized state.
        if (QScreen* screen = widget_->screen())
            widget_->setGeometry(screen->availableGeometry());
        widget_->setWindowState(Qt::WindowMaximized);
    } else {
        // Nobody else keeps the size the window had before.
        widget_->setWindowState(Qt::WindowNoState);
        if (normalGeometry_.isValid())
            widget_->setGeometry(normalGeometry_);
    }
    NotifySizeChange();
}

int TForm::ShowModal()
{
    if (Visible())
        throw Exception("Cannot make a visible window modal");
    modal_ = true;
    modalResult_ = 0;
    // The window that was active gets the role back when the form closes.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    MakeTransientForMainForm();
    WidenForCaptionUnderDecoration();
    PlaceOverMainForm();
    widget_->setWindowModality(Qt::ApplicationModal);
    // A form minimized when it was last closed comes back in view.
    widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    ModalForms.push_back(this);
    SetVisible(true);
    widget_->activateWindow();
    while (modalResult_ == 0 && !Application->Terminated())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const int result = modalResult_ != 0 ? modalResult_ : 2;
    widget_->hide();
    if (previous) {
        previous->activateWindow();
        // A compositor may send the reactivated window a size with its
        // activation; it comes now, not after the caller has set a size.
        if (WindowSystemDecidesGeometry())
            AwaitAnswer([&] { return !previous || previous->isActiveWindow(); });
    }
    std::erase(ModalForms, this);
    modal_ = false;
    modalResult_ = 0;
    ReleaseHeldSizes();
    return result;
}

// A modal form belongs to the main form: the window manager or compositor
// keeps it above the main window and places it over it, and gives it no
// taskbar entry of its own.
void TForm::MakeTransientForMainForm()
{
    TForm* main = Application->MainForm();
    if (!main || main == this || widget_->parentWidget() == main->Widget())
        return;
    // A dialog's frame has neither a minimize nor a maximize button, which
    // also leaves room for its caption under client-side decorations.
    widget_->setParent(main->Widget(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    watchingWindow_ = false;
}

// Under a Wayland compositor Qt draws the frame itself, with the icon, the
// caption and three buttons in the title bar; a form of fixed size gets the
// width that shows its whole caption there.
void TForm::WidenForCaptionUnderDecoration()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        || widget_->minimumWidth() != widget_->maximumWidth())
        return;
    // The decoration's icon, buttons and margins, and its caption font, which
    // is larger than the application's.
    constexpr int IconAndButtons = 30 + 3 * (18 + 5) + 8 + 16;
    const int needed = QFontMetrics(QGuiApplication::font()).horizontalAdvance(widget_->windowTitle()) * 3 / 2
        + IconAndButtons;
    if (widget_->width() < needed)
        widget_->setFixedWidth(needed);
}

// Over the middle of the main window, each time it opens; a Wayland
// compositor places it itself.
void TForm::PlaceOverMainForm()
{
    TForm* main = Application->MainForm();
    if (!main || main == this)
        return;
    const QRect owner = main->Widget()->geometry();
    widget_->move(owner.center() - widget_->rect().center());
}

// The size of a form resized while another form is modal is reported after
// the modal form's caller has returned, as a resize at that moment would be.
void TForm::ReleaseHeldSizes()
{
    if (!ModalForms.empty())
        return;
    for (TForm* form : AllForms)
        if (form->sizeHeld_) {
            form->sizeHeld_ = false;
            QMetaObject::invokeMethod(form->widget_.data(), [widget = form->widget_] {
                if (widget)
                    widget->Form().NotifySizeChange();
            }, Qt::QueuedConnection);
        }
}

void TForm::SetActiveControl(QWidget* control) { activeControl_ = control; }

void TForm::AddLeftAligned(TLeftAligned* control)
{
    leftAligned_.push_back(control);
    AlignControls();
}

void TForm::AlignControls()
{
    const int height = ClientHeight();
    for (TLeftAligned* control : leftAligned_)
        control->AlignToClient(borderWidth_, borderWidth_, height);
}

void TForm::AfterConstruction()
{
    if (designVisible_)
        SetVisible(true);
}

void TForm::NotifySizeChange()
{
    AlignControls();
    if (!activated_ || resizeHolds_ > 0)
        return;
    if (!ModalForms.empty() && ModalForms.back() != this) {
        sizeHeld_ = true;
        return;
    }
    const QSize size = DeviceClientRect().size();
    if (size == reportedClientSize_)
        return;
    reportedClientSize_ = size;
    if (OnResize)
        Application->Dispatch(OnResize);
}

void TForm::KeyUp(std::uint16_t key)
{
    if (OnKeyUp)
        Application->Dispatch([&] { OnKeyUp(key); });
}

void TForm::DoubleClicked()
{
    if (OnDblClick)
        Application->Dispatch(OnDblClick);
}

bool TForm::CloseRequested()
{
    if (modal_) {
        modalResult_ = 2;
        return false;
    }
    if (OnClose)
        Application->Dispatch(OnClose);
    if (Application->MainForm() == this)
        Application->Terminate();
    return true;
}
