// SPDX-License-Identifier: MIT
#include "toolkit/native/Titles.h"

#include "toolkit/native/WindowSystem.h"
#include "toolkit/native/X11.h"

#include <QPointer>
#include <QScreen>
#include <QString>
#include <QWindow>

#include <chrono>

namespace native {

namespace {

using Clock = std::chrono::steady_clock;

// A display shows a new frame every 7 ms or more, so on X a title bar is
// never behind what it could show.
constexpr std::chrono::microseconds X11SendInterval{1000};

// What is on its way, for the one window whose title changes.
struct TitleTraffic {
    Clock::time_point lastSent;
    // The newest title not yet sent, for its window: on X it is written to
    // the server, on Wayland handed to Qt through `heldToQt`.
    QPointer<QWindow> heldFor;
    bool heldOnX = false;
    TitleToQt heldToQt;
    std::string held;
    // A title is written into one of these in turn: the window holds the
    // other, so the one written is not shared and its storage is reused, not
    // allocated anew for every title.
    QString texts[2];
    int nextText = 0;
};

TitleTraffic traffic;

// One frame of the screen the window is on; 60 frames a second where the
// screen does not say.
Clock::duration DisplayFrame(const QWindow& window)
{
    const QScreen* screen = window.screen();
    const double perSecond = screen && screen->refreshRate() >= 1.0 ? screen->refreshRate() : 60.0;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / perSecond));
}

void HandToQt(QWindow& window, const std::string& latin1Title)
{
    QString& text = traffic.texts[traffic.nextText];
    traffic.nextText ^= 1;
    text = QLatin1StringView(latin1Title.data(), static_cast<qsizetype>(latin1Title.size()));
    window.setTitle(text);
}

} // namespace

bool SetTitle(QWindow& window, const std::string& latin1Title, const TitleToQt& toQt)
{
    const bool onX = IsX11TitledWindow(&window);
    if (!onX && !IsWayland()) {
        HandToQt(window, latin1Title);
        return true;
    }
    if (traffic.heldFor && traffic.heldFor != &window)
        SendTitles();
    traffic.heldFor = &window;
    traffic.heldOnX = onX;
    traffic.held = latin1Title;
    // The clock is read only where titles are throttled.
    if (onX) {
        if (Clock::now() - traffic.lastSent >= X11SendInterval)
            SendTitles();
        return true;
    }
    traffic.heldToQt = toQt;
    if (Clock::now() - traffic.lastSent >= DisplayFrame(window))
        SendTitles();
    return false;
}

void SendTitles()
{
    QWindow* window = traffic.heldFor;
    if (!window)
        return;
    traffic.heldFor = nullptr;
    if (traffic.heldOnX) {
        WriteX11Title(window, traffic.held);
        FlushX11();
        traffic.lastSent = Clock::now();
        return;
    }
    // The form's record of its title may have taken the newest text to the
    // window already; it is not asked twice.
    if (window->title() != QLatin1StringView(traffic.held.data(), static_cast<qsizetype>(traffic.held.size()))) {
        traffic.heldToQt(QString::fromLatin1(traffic.held.data(), static_cast<qsizetype>(traffic.held.size())));
        traffic.lastSent = Clock::now();
    }
}

} // namespace native
