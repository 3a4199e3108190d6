// SPDX-License-Identifier: MIT
#include "toolkit/Application.h"

#include "toolkit/forms/Accessible.h"
#include "toolkit/forms/Form.h"
#include "toolkit/forms/FormRegistry.h"
#include "toolkit/forms/Latin1.h"
#include "toolkit/forms/StringGrid.h"
#include "toolkit/native/Titles.h"

#include <QApplication>
#include <QMessageBox>

#include <csignal>

TApplication* Application = nullptr;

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
    if (!FormRegistry::Main())
        FormRegistry::SetMain(form);
    form->AfterConstruction();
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
