// SPDX-License-Identifier: MIT
#include "toolkit/forms/Form.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/forms/FormRegistry.h"
#include "toolkit/forms/FormWidget.h"
#include "toolkit/forms/Latin1.h"
#include "toolkit/loop/EventLoop.h"
#include "toolkit/native/WindowSystem.h"
#include "toolkit/native/X11.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>

namespace {

// The window frame that the outer size of SetBounds includes: a sizeable
// border on each side and a title bar. The window manager draws the real one.
constexpr int FrameSide = 4;
constexpr int TitleBar = 24;

} // namespace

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

// Kept out of the palette, which a modal form parented to this one would
// inherit.
void TForm::SetColor(QColor color)
{
    color_ = color;
    widget_->update();
}

void TForm::SetIcon(const QImage& icon) { widget_->setWindowIcon(QIcon(QPixmap::fromImage(icon))); }

void TForm::SetFixedClientSize(int width, int height) { widget_->setFixedSize(width, height); }

void TForm::SetActiveControl(QWidget* control) { activeControl_ = control; }

void TForm::SetCaption(const std::string& caption)
{
    caption_ = caption;
    if (!native::SetX11Title(widget_->windowHandle(), caption)) {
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
    WidenForCaptionUnderDecoration();
    PlaceOverMainForm();
    widget_->setWindowModality(Qt::ApplicationModal);
    // A form minimized when it was last closed comes back in view.
    widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    FormRegistry::PushModal(this);
    SetVisible(true);
    widget_->activateWindow();
    EventLoop::Current().RunUntil([this] { return modalResult_ != 0; });
    const int result = modalResult_ != 0 ? modalResult_ : 2;
    widget_->hide();
    if (previous) {
        previous->activateWindow();
        // A compositor may send the reactivated window a size with its
        // activation; it comes now, not after the caller has set a size.
        if (native::DecidesGeometry())
            native::AwaitAnswer([&] { return !previous || previous->isActiveWindow(); });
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

// Under a Wayland compositor Qt draws the frame itself, with the icon, the
// caption and three buttons in the title bar; a form of fixed size gets the
// width that shows its whole caption there.
void TForm::WidenForCaptionUnderDecoration()
{
    if (!native::IsWayland() || widget_->minimumWidth() != widget_->maximumWidth())
        return;
    // The decoration's icon, buttons and margins, and its caption font, which
    // is larger than the application's.
    constexpr int IconAndButtons = 30 + 3 * (18 + 5) + 8 + 16;
    const int needed
        = QFontMetrics(QGuiApplication::font()).horizontalAdvance(widget_->windowTitle()) * 3 / 2 + IconAndButtons;
    if (widget_->width() < needed)
        widget_->setFixedWidth(needed);
}

// Over the middle of the main window, each time it opens; a Wayland
// compositor places it itself.
void TForm::PlaceOverMainForm()
{
    TForm* main = FormRegistry::Main();
    if (!main || main == this)
        return;
    const QRect owner = main->Widget()->geometry();
    widget_->move(owner.center() - widget_->rect().center());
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
    if (size == reportedClientSize_)
        return;
    reportedClientSize_ = size;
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
