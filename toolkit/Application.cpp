// SPDX-License-Identifier: MIT
#include "toolkit/Application.h"

#include "toolkit/forms/Accessible.h"
#include "toolkit/forms/Form.h"
#include "toolkit/forms/FormRegistry.h"
#include "toolkit/forms/KeyReleaseFilter.h"
#include "toolkit/forms/Latin1.h"
#include "toolkit/forms/StringGrid.h"
#include "toolkit/native/Titles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

#include <csignal>

TApplication* Application = nullptr;

namespace {

// Notes every key pressed in the program while a message box of start-up is
// up, as the box's.
class StartUpBoxKeys final : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            KeyReleaseFilter::ForDisplay().NoteStartUpBoxPress(*static_cast<QKeyEvent*>(event));
        return false;
    }
};

} // namespace

TApplication::TApplication()
{
    Application = this;
    // A write to a display that has gone away fails instead of ending the
    // program silently; Qt then ends it with its message and status 1.
    std::signal(SIGPIPE, SIG_IGN);
    // The main form's close, not the last window's, ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibleRoles();
    loop_.SetErrorSink([this](const Exception& error) { ShowException(error); });
    // Whenever the queue has been emptied: a title still waiting goes out,
    // then the grids show what a running repaint has drawn and post their
    // repaints behind everything else.
    loop_.AddIdleHook(native::SendTitles);
    loop_.AddIdleHook(TStringGrid::FlushAll);
}

TApplication::~TApplication()
{
    while (!forms_.empty())
        forms_.pop_back();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() { }

void TApplication::Adopt(TForm* form)
{
    forms_.emplace_back(form);
    const bool main = !FormRegistry::Main();
    if (main)
        FormRegistry::SetMain(form);
    // The main form's first show runs the start-up's handlers, with their
    // message boxes, before any other form exists.
    startingUp_ = main;
    form->AfterConstruction();
    startingUp_ = false;
}

TForm* TApplication::MainForm() const { return FormRegistry::Main(); }

void TApplication::Run()
{
    if (TForm* main = MainForm(); main && !main->Visible())
        main->SetVisible(true);
    loop_.RunUntil([] { return false; });
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags)
{
    // The ESC that closes a box of start-up is the box's: its release, in
    // the main window, must not open anything.
    StartUpBoxKeys boxKeys;
    if (startingUp_)
        QCoreApplication::instance()->installEventFilter(&boxKeys);
    if (responder_)
        return responder_({text, caption, flags});
    QMessageBox box((flags & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon, Latin1(caption), Latin1(text),
                    QMessageBox::Ok);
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
