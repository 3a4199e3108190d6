// SPDX-License-Identifier: MIT
// Window titles written to the X server itself, read back over a connection
// of the test's own. Runs on a bare X server (xvfb-run).

#include "toolkit/native/Titles.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// One property of `window` as the server holds it now.
std::string ServerProperty(xcb_window_t window, const char* name)
{
    // A fresh connection shares no output buffer with Qt's, so it shows only what the server has
    // already been sent.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // The 1 asks for an existing atom only: a name no client has interned comes back as atom 0,
    // the property request on it then fails, and the result is an empty string. Replies are
    // malloc'ed by xcb, hence std::free as deleter.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr),
        &std::free);
    std::string value;
    if (atom) {
        // The request leaves the property in place and takes any type, so one helper reads both
        // title properties. The limit of 1024 counts 32-bit units, that is 4096 bytes.
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
            xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr),
            &std::free);
        if (property)
            value.assign(static_cast<const char*>(xcb_get_property_value(property.get())),
                         static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
    }
    xcb_disconnect(connection);
    return value;
}

class X11TitleTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "this program runs on an X server";
        // Showing the widget creates its native window; before that windowHandle() may be null.
        window_.show();
        id_ = static_cast<xcb_window_t>(window_.windowHandle()->winId());
    }

    void SetTitle(const std::string& title)
    {
        native::SetTitle(*window_.windowHandle(), title, [this](const QString& text) { window_.setWindowTitle(text); });
    }

    QWidget window_;
    xcb_window_t id_ = 0;
};

TEST_F(X11TitleTest, TheLastOfAQuickRunOfTitlesIsOnTheServerOnceSent)
{
    for (int line = 1; line <= 50; ++line)
        SetTitle("setting pixels on line " + std::to_string(line));
    native::SendTitles();

    EXPECT_EQ(ServerProperty(id_, "_NET_WM_NAME"), "setting pixels on line 50");
    EXPECT_EQ(ServerProperty(id_, "WM_NAME"), "setting pixels on line 50");
}

TEST_F(X11TitleTest, LatinOneTitleIsUtf8InTheNewerProperty)
{
    SetTitle("pi \xe0 la carte \xb7 3");
    native::SendTitles();

    EXPECT_EQ(ServerProperty(id_, "_NET_WM_NAME"), "pi \xc3\xa0 la carte \xc2\xb7 3");
    EXPECT_EQ(ServerProperty(id_, "WM_NAME"), "pi \xe0 la carte \xb7 3");
}

} // namespace
