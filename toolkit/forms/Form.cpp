// SPDX-License-Identifier: MIT
#include "toolkit/forms/Form.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/forms/Fonts.h"
#include "toolkit/forms/FormRegistry.h"
#include "toolkit/forms/FormWidget.h"
#include "toolkit/forms/Latin1.h"
#include "toolkit/forms/ModalInput.h"
#include "toolkit/loop/EventLoop.h"
#include "toolkit/native/Titles.h"
#include "toolkit/native/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// The window frame that the outer size of SetBounds includes: a sizeable
// border on each side and a title bar. The window manager draws the real one.
constexpr int FrameSide = 4;
constexpr int TitleBar = 24;

} // namespace

QRect WithinArea(const QRect& window, const QRect& area)
{
    QRect placed = window;
    placed.moveLeft(std::max(area.left(), std::min(window.left(), area.right() + 1 - window.width())));
    placed.moveTop(std::max(area.top(), std::min(window.top(), area.bottom() + 1 - window.height())));
    return placed;
}

TForm::TForm() : widget_(new FormWidget(*this)), sizer_(*widget_, [this] { NotifySizeChange(); })
{
    FormRegistry::Add(this);
}

TForm::~TForm()
{
    FormRegistry::Remove(this);
    delete widget_;
}

QWidget* TForm::Widget() const { return widget_; }

void TForm::SetBounds(int left, int top, int width, int height)
{
    widget_->move(left, top);
    widget_->resize(width - 2 * FrameSide, height - 2 * FrameSide - TitleBar);
}

void TForm::SetBorderWidth(int width)
{
    sizer_.SetBorder(width);
    AlignControls();
}

// A colour of its own is kept out of the palette, which a modal form
// parented to this one would inherit.
void TForm::SetColor(TColor color)
{
    if (color == clWindow) {
        color_ = QColor();
        widget_->setBackgroundRole(QPalette::Base);
        widget_->setAutoFillBackground(true);
    } else {
        color_ = QColor::fromRgba(color);
    }
    widget_->update();
}

void TForm::SetFontName(const std::string& name) { SetWidgetFontName(*widget_, name); }

void TForm::SetFontHeight(int pixels) { SetWidgetFontHeight(*widget_, pixels); }

void TForm::SetIcon(const QImage& icon) { widget_->setWindowIcon(QIcon(QPixmap::fromImage(icon))); }

void TForm::SetFixedClientSize(int width, int height) { widget_->setFixedSize(width, height); }

void TForm::SetActiveControl(const Focusable* control) { activeControl_ = control ? control->FocusWidget() : nullptr; }

// The window has every caption at once; what the window system is sent of
// them is native::SetTitle's choice. Where it goes past Qt's records (on X)
// or sets only the window's (offscreen), the widget's record (a search for
// its placeholder, a change event and a signal) follows once for a run of
// captions, at the next dispatch: the painter sets a caption for every line.
// On Wayland the title it sends goes through the widget, which sends it once;
// a held title is sent only while its window, the widget's child, exists.
void TForm::SetCaption(const std::string& caption)
{
    caption_ = caption;
    QWindow* window = widget_->windowHandle();
    if (!window) {
        widget_->setWindowTitle(Latin1(caption));
        return;
    }
    const bool recordsFollow = native::SetTitle(
        *window, caption, [widget = widget_.data()](const QString& title) { widget->setWindowTitle(title); });
    if (!recordsFollow || titleSyncPosted_)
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
    EventLoop::Current().Dispatch(OnActivate);
    AlignControls();
    reportedClientSize_ = DeviceClientRect().size();
    reportedPixelRatio_ = widget_->devicePixelRatioF();
    EventLoop::Current().Dispatch(OnResize);
}

TWindowState TForm::WindowState() const
{
    return sizer_.Maximized() ? TWindowState::wsMaximized : TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state) { sizer_.SetMaximized(state == TWindowState::wsMaximized); }

int TForm::ShowModal()
{
    if (Visible())
        throw Exception("Cannot make a visible window modal");
    modal_ = true;
    modalResult_ = 0;
    // The window that was active gets the role back when the form closes.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    MakeTransientForMainForm();
    PlaceOverMainForm();
    // Qt keeps the form modal where the window system learns of it from Qt;
    // elsewhere the toolkit does, so that the keys a compositor hands the
    // main window reach the form.
    const bool qtModal = native::ModalityReachesWindowSystem();
    widget_->setWindowModality(qtModal ? Qt::ApplicationModal : Qt::NonModal);
    std::optional<ModalInput> ownModality;
    if (!qtModal)
        ownModality.emplace();
    // A form minimized when it was last closed comes back in view.
    widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    FormRegistry::PushModal(this);
    SetVisible(true);
    widget_->activateWindow();
    // A compositor may hand the keyboard to a window the form blocks when it
    // is clicked (sway does); keys would then go nowhere, so the form asks
    // for it back. Sway grants that where its configuration lets windows take
    // the keyboard, and marks the form urgent otherwise; the keys then reach
    // the form through the toolkit's modality. A message box, or a form, the
    // form opens is modal itself and keeps the keyboard.
    const QMetaObject::Connection keepKeyboard = QObject::connect(
        qApp, &QGuiApplication::focusWindowChanged, widget_, [this](QWindow* focus) {
            const QWindow* own = widget_->windowHandle();
            const QWindow* heldByQt = QGuiApplication::modalWindow();
            if (focus && focus != own && FormRegistry::InnermostModal() == this && (!heldByQt || heldByQt == own))
                widget_->activateWindow();
        });
    EventLoop::Current().RunUntil([this] { return modalResult_ != 0; });
    QObject::disconnect(keepKeyboard);
    const int result = modalResult_ != 0 ? modalResult_ : 2;
    widget_->hide();
    ownModality.reset();
    if (previous) {
        previous->activateWindow();
        // A compositor may send the reactivated window a size with its
        // activation; it comes now, not after the caller has set a size. A
        // Wayland compositor that has shown a frame painted after the dialog
        // closed without activating the window (weston waits for the
        // dialog's fade-out) activates it later with no size.
        if (native::DecidesGeometry() && previous->windowHandle())
            native::AwaitAnswerOrFrame(*previous->windowHandle(),
                                       [&] { return !previous || previous->isActiveWindow(); });
    }
    FormRegistry::PopModal(this);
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
    TForm* main = FormRegistry::Main();
    if (!main || main == this || widget_->parentWidget() == main->Widget())
        return;
    // A dialog's frame has neither a minimize nor a maximize button, which
    // also leaves room for its caption under client-side decorations.
    widget_->setParent(main->Widget(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    sizer_.WindowReplaced();
}

// Over the middle of the main window, each time it opens, as far as the
// available area of the screen allows: the screen that holds the main
// window's centre, or else the one under the pointer. A window manager or a
// compositor may place it otherwise; without one, this is where it shows,
// and a dialog nobody can reach would hold up the program.
void TForm::PlaceOverMainForm()
{
    TForm* main = FormRegistry::Main();
    if (!main || main == this)
        return;
    const QRect owner = main->Widget()->geometry();
    QRect placed(owner.center() - widget_->rect().center(), widget_->size());
    QScreen* screen = QGuiApplication::screenAt(owner.center());
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = main->Widget()->screen();
    // The dialog's frame, not yet known before it first shows, is taken to
    // be as wide as the main window's.
    const QWindow* owned = main->Widget()->windowHandle();
    const QMargins frame = owned ? owned->frameMargins() : QMargins();
    if (screen)
        placed = WithinArea(placed, screen->availableGeometry().marginsRemoved(frame));
    widget_->move(placed.topLeft());
}

// The size of a form resized while another form is modal is reported after
// the modal form's caller has returned, as a resize at that moment would be.
void TForm::ReleaseHeldSizes()
{
    if (FormRegistry::InnermostModal())
        return;
    for (TForm* form : FormRegistry::All())
        if (form->sizeHeld_) {
            form->sizeHeld_ = false;
            QMetaObject::invokeMethod(
                form->widget_.data(),
                [widget = form->widget_] {
                    if (widget)
                        widget->Form().NotifySizeChange();
                },
                Qt::QueuedConnection);
        }
}

void TForm::AddLeftAligned(TLeftAligned* control)
{
    leftAligned_.push_back(control);
    AlignControls();
}

void TForm::AlignControls()
{
    const int height = ClientHeight();
    for (TLeftAligned* control : leftAligned_)
        control->AlignToClient(sizer_.Border(), sizer_.Border(), height);
}

void TForm::AfterConstruction()
{
    if (designVisible_)
        SetVisible(true);
}

void TForm::NotifySizeChange()
{
    AlignControls();
    if (!activated_ || sizer_.Answering())
        return;
    if (TForm* modal = FormRegistry::InnermostModal(); modal && modal != this) {
        sizeHeld_ = true;
        return;
    }
    const QSize size = DeviceClientRect().size();
    const double ratio = widget_->devicePixelRatioF();
    if (size == reportedClientSize_ && ratio == reportedPixelRatio_)
        return;
    reportedClientSize_ = size;
    reportedPixelRatio_ = ratio;
    EventLoop::Current().Dispatch(OnResize);
}

void TForm::KeyUp(std::uint16_t key)
{
    if (OnKeyUp)
        EventLoop::Current().Dispatch([&] { OnKeyUp(key); });
}

void TForm::DoubleClicked() { EventLoop::Current().Dispatch(OnDblClick); }

bool TForm::CloseRequested()
{
    if (modal_) {
        modalResult_ = 2;
        return false;
    }
    EventLoop::Current().Dispatch(OnClose);
    if (FormRegistry::Main() == this)
        EventLoop::Current().Terminate();
    return true;
}
