#include "toolkit/Form.h"

#include "toolkit/Application.h"
#include "toolkit/X11Title.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <set>
#include <vector>

namespace {

// The window frame that the outer size of SetBounds includes: a sizeable
// border on each side and a title bar. The window manager draws the real one.
constexpr int FrameSide = 4;
constexpr int TitleBar = 24;

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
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
    painter.fillRect(rect(), palette().color(backgroundRole()));
}

TForm::TForm() : widget_(new FormWidget(*this))
{
    widget_->setAutoFillBackground(false);
    widget_->setAttribute(Qt::WA_OpaquePaintEvent);
}

TForm::~TForm() { delete widget_; }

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

void TForm::SetColor(QColor color)
{
    QPalette palette = widget_->palette();
    palette.setColor(widget_->backgroundRole(), color);
    widget_->setPalette(palette);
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

int TForm::ClientWidth() const
{
    return std::max(0, static_cast<int>(std::lround((widget_->width() - 2 * borderWidth_) * PixelRatio())));
}

int TForm::ClientHeight() const
{
    return std::max(0, static_cast<int>(std::lround((widget_->height() - 2 * borderWidth_) * PixelRatio())));
}

void TForm::LeaveMaximized()
{
    if (widget_->isMaximized())
        widget_->setWindowState(widget_->windowState() & ~Qt::WindowMaximized);
}

void TForm::SetClientWidth(int width)
{
    LeaveMaximized();
    widget_->resize(static_cast<int>(std::lround(width / PixelRatio())) + 2 * borderWidth_, widget_->height());
    NotifySizeChange();
}

void TForm::SetClientHeight(int height)
{
    LeaveMaximized();
    widget_->resize(widget_->width(), static_cast<int>(std::lround(height / PixelRatio())) + 2 * borderWidth_);
    NotifySizeChange();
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
    reportedClientSize_ = QSize(ClientWidth(), ClientHeight());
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
    if (state == TWindowState::wsMaximized) {
        normalGeometry_ = widget_->geometry();
        // Without a window manager nobody else would make the window fill
        // the screen; with one, it corrects the frame later. The geometry
        // goes first: setting it takes a window out of the maximized state.
        if (QScreen* screen = widget_->screen())
            widget_->setGeometry(screen->availableGeometry());
        widget_->setWindowState(Qt::WindowMaximized);
    } else {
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
    widget_->setWindowModality(Qt::ApplicationModal);
    // A form minimized when it was last closed comes back in view.
    widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    SetVisible(true);
    widget_->activateWindow();
    while (modalResult_ == 0 && !Application->Terminated())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const int result = modalResult_ != 0 ? modalResult_ : 2;
    widget_->hide();
    if (previous)
        previous->activateWindow();
    modal_ = false;
    modalResult_ = 0;
    return result;
}

void TForm::SetActiveControl(QWidget* control) { activeControl_ = control; }

void TForm::AddLeftAligned(TLeftAligned* control)
{
    leftAligned_.push_back(control);
    AlignControls();
}

void TForm::AlignControls()
{
    const int height = static_cast<int>(std::lround((widget_->height() - 2 * borderWidth_) * PixelRatio()));
    for (TLeftAligned* control : leftAligned_)
        control->AlignToClient(borderWidth_, borderWidth_, std::max(0, height));
}

void TForm::AfterConstruction()
{
    if (designVisible_)
        SetVisible(true);
}

void TForm::NotifySizeChange()
{
    AlignControls();
    if (!activated_)
        return;
    const QSize size(ClientWidth(), ClientHeight());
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
