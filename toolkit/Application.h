// SPDX-License-Identifier: MIT
#pragma once

// The application object: creates the forms, runs the main loop and the
// message pump, shows message boxes and the default error report.

#include "toolkit/Exceptions.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Clock;
class TForm;

// Message box flags and results, as the system's message boxes take them.
inline constexpr int MB_OK = 0x00;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int IDOK = 1;

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    int flags = MB_OK;
};

class TApplication final : public QObject {
public:
    // Needs a QApplication; installs the steady clock.
    TApplication();
    ~TApplication() override;

    void Initialize();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Sets `reference`, then lets the form finish its creation, which shows a
    // form designed visible. The first form created is the main form; the
    // application owns every form it creates.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        reference = new Form();
        Adopt(reference);
    }

    // Shows the main form if it is hidden, then dispatches messages until
    // termination is requested.
    void Run();

    // Posts the request to end; the next loop or pump that takes it marks the
    // application as terminated, and the main loop then returns.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Dispatches every waiting message, then returns.
    void ProcessMessages();

    // A modal message box; returns the button chosen (IDOK).
    int MessageBox(const std::string& text, const std::string& caption, int flags);

    // The default error report: the message with a full stop appended when
    // its last character is above the full stop, the title as caption, the
    // error icon and an OK button.
    void ShowException(const Exception& error);

    // Runs an event handler; an error that leaves it is reported and the
    // program goes on.
    void Dispatch(const std::function<void()>& handler);

    TForm* MainForm() const { return mainForm_; }

    // Tests replace the clock and answer the message boxes.
    void UseClock(std::unique_ptr<Clock> clock);
    Clock& CurrentClock() const { return *clock_; }
    using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
    void SetMessageBoxResponder(MessageBoxResponder responder) { responder_ = std::move(responder); }

protected:
    bool event(QEvent* event) override;

private:
    void Adopt(TForm* form);

    std::string title_;
    bool terminated_ = false;
    TForm* mainForm_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::unique_ptr<Clock> clock_;
    MessageBoxResponder responder_;
};

extern TApplication* Application;
