// SPDX-License-Identifier: MIT
#include "toolkit/Application.h"

#include "toolkit/Clock.h"
#include "toolkit/Form.h"
#include "toolkit/StringGrid.h"
#include "toolkit/TimerQueue.h"
#include "toolkit/X11.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMessageBox>

TApplication* Application = nullptr;

namespace {

const QEvent::Type TerminateEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TApplication::TApplication()
{
    Application = this;
    // The main form's close, not the last window's, ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Repaints come once the queue is empty, as the system's paint messages
    // do; a title still waiting goes out before the program sleeps.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [] {
        SendX11Titles();
        TStringGrid::PostPendingRepaints();
    });
    UseClock(std::make_unique<SteadyClock>());
}

TApplication::~TApplication()
{
    while (!forms_.empty())
        forms_.pop_back();
    TimerQueue::Instance().SetClock(nullptr);
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::Adopt(TForm* form)
{
    forms_.emplace_back(form);
    if (!mainForm_)
        mainForm_ = form;
    form->AfterConstruction();
}

void TApplication::Run()
{
    if (mainForm_ && !mainForm_->Visible())
        mainForm_->SetVisible(true);
    while (!terminated_)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TApplication::Terminate()
{
    QCoreApplication::postEvent(this, new QEvent(TerminateEventType));
}

void TApplication::ProcessMessages()
{
    SendX11Titles();
    TStringGrid::PostPendingRepaints();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TApplication::event(QEvent* event)
{
    if (event->type() != TerminateEventType)
        return QObject::event(event);
    terminated_ = true;
    return true;
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags)
{
    if (responder_)
        return responder_({text, caption, flags});
    QMessageBox box((flags & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon,
                    Latin1(caption), Latin1(text), QMessageBox::Ok);
    box.exec();
    return IDOK;
}

void TApplication::ShowException(const Exception& error)
{
    std::string text = error.Message();
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    MessageBox(text, title_, MB_OK | MB_ICONERROR);
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Exception& error) {
        ShowException(error);
    } catch (const std::exception& error) {
        // Nothing may cross Qt's event loop; report it like our own errors.
        ShowException(Exception(error.what()));
    }
}

void TApplication::UseClock(std::unique_ptr<Clock> clock)
{
    // The queue lets go of the old clock while it still exists.
    TimerQueue::Instance().SetClock(clock.get());
    clock_ = std::move(clock);
}
