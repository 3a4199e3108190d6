// SPDX-License-Identifier: MIT
#include "toolkit/forms/FormWidget.h"

#include "toolkit/forms/Form.h"
#include "toolkit/forms/KeyReleaseFilter.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

// Turns Qt's events into calls on the form; a key reaches it on release, if KeyReleaseFilter, told
// of the presses, yields one.
FormWidget::FormWidget(TForm& form) : form_(form)
{
    setAutoFillBackground(false);
    // Qt no longer clears the background first, so paintEvent must fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// A new device pixel ratio comes without a resize: Qt 6.6 and later say so
// with an event of its own, Qt 6.4 only by a change of screen. The form
// takes it once Qt has handled it, outside the event.
bool FormWidget::event(QEvent* event)
{
    const bool newRatio = event->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
                          || event->type() == QEvent::DevicePixelRatioChange
#endif
        ;
    const bool handled = QWidget::event(event);
    if (newRatio)
        QMetaObject::invokeMethod(
            this, [this] { form_.PixelRatioChanged(); }, Qt::QueuedConnection);
    return handled;
}

void FormWidget::resizeEvent(QResizeEvent*) { form_.NotifySizeChange(); }

void FormWidget::keyPressEvent(QKeyEvent* event)
{
    KeyReleaseFilter::ForDisplay().NotePress(*event);
    QWidget::keyPressEvent(event);
}

void FormWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (const auto key = KeyReleaseFilter::ForDisplay().ReleasedKey(*this, *event))
        form_.KeyUp(*key);
}

void FormWidget::mouseDoubleClickEvent(QMouseEvent*) { form_.DoubleClicked(); }

void FormWidget::closeEvent(QCloseEvent* event)
{
    // A modal form answers false: its result becomes 2, and ShowModal hides the window once its
    // loop ends.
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
