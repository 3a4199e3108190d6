// SPDX-License-Identifier: MIT
#pragma once

// The application object, on top of the toolkit: it creates and owns the
// forms, runs the main loop and the message pump, shows message boxes and
// the default error report, and wires the event loop's idle hooks.

#include "toolkit/base/Exceptions.h"
#include "toolkit/loop/Clock.h"
#include "toolkit/loop/EventLoop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

class TApplication final {
public:
    // Needs a QApplication; the timers run on the steady clock.
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Sets `reference`, then lets the form finish its creation, which shows a
    // form designed visible. The first form created is the main form; the
    // application owns every form it creates.
    template <class Form> void CreateForm(Form*& reference)
    {
        reference = new Form();
        Adopt(reference);
    }

    // Shows the main form if it is hidden, then dispatches messages until
    // termination is requested.
    void Run();

    // Posts the request to end; the next loop or pump that takes it marks the
    // application as terminated, and the main loop then returns.
    void Terminate() { loop_.Terminate(); }
    bool Terminated() const { return loop_.Terminated(); }

    // Dispatches every waiting message, then returns.
    void ProcessMessages() { loop_.ProcessMessages(); }

    // A modal message box; returns the button chosen (IDOK).
    int MessageBox(const std::string& text, const std::string& caption, int flags);

    // The default error report: the message with a full stop appended when
    // its last character is above the full stop, the title as caption, the
    // error icon and an OK button.
    void ShowException(const Exception& error);

    // Runs an event handler; an error that leaves it is reported and the
    // program goes on.
    void Dispatch(const std::function<void()>& handler) { loop_.Dispatch(handler); }

    TForm* MainForm() const;

    // Tests replace the clock and answer the message boxes.
    void UseClock(std::unique_ptr<Clock> clock) { loop_.UseClock(std::move(clock)); }
    using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
    void SetMessageBoxResponder(MessageBoxResponder responder) { responder_ = std::move(responder); }

private:
    void Adopt(TForm* form);

    EventLoop loop_;
    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    // While the main form's creation runs the start-up's handlers.
    bool startingUp_ = false;
    MessageBoxResponder responder_;
};

extern TApplication* Application;
