// SPDX-License-Identifier: MIT
#include "toolkit/forms/ModalInput.h"

#include "toolkit/forms/Form.h"
#include "toolkit/forms/FormRegistry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <algorithm>

namespace {

// The input Qt's modality holds back from a blocked window.
bool HeldBack(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::PlatformPanel: return true;
    default: return false;
    }
}

bool IsKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

} // namespace

ModalInput::ModalInput() { QCoreApplication::instance()->installEventFilter(this); }

ModalInput::~ModalInput()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

// Only what the window system sends a form's window is held back; what the
// program sends itself, a close it asks for among them, goes through.
bool ModalInput::eventFilter(QObject* watched, QEvent* event)
{
    if (!event->spontaneous() || !watched->isWindowType())
        return false;
    const TForm* modal = FormRegistry::InnermostModal();
    QWindow* modalWindow = modal ? modal->Widget()->windowHandle() : nullptr;
    if (!modalWindow || watched == modalWindow)
        return false;
    const auto& forms = FormRegistry::All();
    const bool otherForm = std::any_of(forms.begin(), forms.end(), [&](const TForm* form) {
        return form != modal && form->Widget()->windowHandle() == watched;
    });
    if (!otherForm)
        return false;
    if (IsKey(event->type())) {
        QCoreApplication::sendEvent(modalWindow, event);
        return true;
    }
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return HeldBack(event->type());
}
