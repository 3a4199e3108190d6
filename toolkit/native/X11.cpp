// SPDX-License-Identifier: MIT
#include "toolkit/native/X11.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>
// The XKB header names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace native {

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// The root window's `property` of `type`, at most `length` 32-bit units of
// it; empty where the server has none.
PropertyReply RootProperty(xcb_connection_t* connection, xcb_atom_t property, xcb_atom_t type, std::uint32_t length)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return PropertyReply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, property, type, 0, length), nullptr),
        &std::free);
}

struct TitleAtoms {
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
};

// The two atoms, asked of the server once for the connection.
const TitleAtoms& Atoms(xcb_connection_t* connection)
{
    static xcb_connection_t* askedOf = nullptr;
    static TitleAtoms atoms;
    if (askedOf != connection) {
        atoms = {InternAtom(connection, "_NET_WM_NAME"), InternAtom(connection, "UTF8_STRING")};
        askedOf = connection;
    }
    return atoms;
}

std::string Utf8FromLatin1(const std::string& latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xc0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return utf8;
}

// The program's X connection; none on another platform. Asked of Qt once
// for an application (the question compares type names), since a title is
// set for every line of a picture.
xcb_connection_t* Connection()
{
    static const QGuiApplication* askedOf = nullptr;
    static xcb_connection_t* connection = nullptr;
    if (qGuiApp != askedOf) {
        askedOf = qGuiApp;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        connection = x11 ? x11->connection() : nullptr;
        if (qGuiApp)
            QObject::connect(qGuiApp, &QObject::destroyed, [] { askedOf = nullptr, connection = nullptr; });
    }
    return connection;
}

// A top-level widget's X window, on the program's connection.
struct XWindow {
    xcb_connection_t* connection = nullptr;
    xcb_window_t id = XCB_WINDOW_NONE;
};

// None when the widget is not an X window (another platform, or not yet
// created).
std::optional<XWindow> WindowOf(QWindow* window)
{
    xcb_connection_t* connection = Connection();
    if (!connection || !window || !window->handle())
        return std::nullopt;
    return XWindow{connection, static_cast<xcb_window_t>(window->winId())};
}

// The window's X window where its titles go to the server: none on another
// platform, before the window is created, or on a server without the two
// atoms. A connection the server has closed still counts: nothing is
// written on it, and Qt ends the program at its next event.
std::optional<XWindow> TitledWindowOf(QWindow* window)
{
    std::optional<XWindow> x = WindowOf(window);
    if (!x || xcb_connection_has_error(x->connection))
        return x;
    const TitleAtoms& atoms = Atoms(x->connection);
    if (atoms.netWmName == XCB_ATOM_NONE || atoms.utf8String == XCB_ATOM_NONE)
        return std::nullopt;
    return x;
}

// Watches the events Qt takes from the server for the window manager's
// synthetic ConfigureNotify events, which Qt passes on only as a geometry
// that may not differ from the one it has.
class SyntheticConfigureWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by a client, not by the server.
        if (event->response_type != (XCB_CONFIGURE_NOTIFY | 0x80))
            return false;
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
        X11SyntheticConfigures& seen = seen_[configure->window];
        ++seen.count;
        seen.size = QSize(configure->width, configure->height);
        return false;
    }

    X11SyntheticConfigures Of(xcb_window_t window) const
    {
        const auto found = seen_.find(window);
        return found == seen_.end() ? X11SyntheticConfigures{} : found->second;
    }

private:
    std::map<xcb_window_t, X11SyntheticConfigures> seen_;
};

} // namespace

bool IsX11TitledWindow(QWindow* window) { return TitledWindowOf(window).has_value(); }

bool WriteX11Title(QWindow* window, const std::string& latin1Title)
{
    const std::optional<XWindow> x = TitledWindowOf(window);
    if (!x)
        return false;
    xcb_connection_t* connection = x->connection;
    if (xcb_connection_has_error(connection))
        return true;
    const TitleAtoms& atoms = Atoms(connection);
    const xcb_window_t id = x->id;
    const std::string utf8 = Utf8FromLatin1(latin1Title);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.netWmName, atoms.utf8String, 8,
                        static_cast<std::uint32_t>(utf8.size()), utf8.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(latin1Title.size()), latin1Title.data());
    return true;
}

void FlushX11()
{
    // The connection is Qt's, and lives as long as the application.
    xcb_connection_t* connection = Connection();
    if (connection && !xcb_connection_has_error(connection))
        xcb_flush(connection);
}

QSize X11WindowSize(QWindow* window)
{
    const std::optional<XWindow> x = WindowOf(window);
    if (!x)
        return {};
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(x->connection, xcb_get_geometry(x->connection, x->id), nullptr), &std::free);
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

bool SetX11WindowSize(QWindow* window, QSize size)
{
    const std::optional<XWindow> x = WindowOf(window);
    if (!x)
        return false;
    const std::uint32_t values[] = {static_cast<std::uint32_t>(size.width()),
                                    static_cast<std::uint32_t>(size.height())};
    xcb_configure_window(x->connection, x->id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(x->connection);
    return true;
}

X11SyntheticConfigures X11SyntheticConfiguresOf(QWindow* window)
{
    const std::optional<XWindow> x = WindowOf(window);
    if (!x)
        return {};
    // One watch for the application, installed when first asked.
    static const QGuiApplication* watchedIn = nullptr;
    static SyntheticConfigureWatch* watch = nullptr;
    if (watchedIn != qGuiApp) {
        watchedIn = qGuiApp;
        watch = new SyntheticConfigureWatch;
        qGuiApp->installNativeEventFilter(watch);
        QObject::connect(qGuiApp, &QObject::destroyed, [] {
            delete watch;
            watch = nullptr;
            watchedIn = nullptr;
        });
    }
    return watch->Of(x->id);
}

bool X11WindowManagerRunning()
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return false;
    const xcb_atom_t check = InternAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    const PropertyReply property = RootProperty(connection, check, XCB_ATOM_WINDOW, 1);
    return property && xcb_get_property_value_length(property.get()) >= 4;
}

bool X11WindowManagerMaximizes()
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return false;
    const xcb_atom_t supported = InternAtom(connection, "_NET_SUPPORTED");
    const xcb_atom_t maximized = InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    if (supported == XCB_ATOM_NONE || maximized == XCB_ATOM_NONE)
        return false;
    constexpr std::uint32_t MostAtoms = 4096;
    const PropertyReply property = RootProperty(connection, supported, XCB_ATOM_ATOM, MostAtoms);
    if (!property)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property.get()));
    const int count = xcb_get_property_value_length(property.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, maximized) != atoms + count;
}

bool UseX11DetectableAutoRepeat()
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return false;
    const std::unique_ptr<xcb_xkb_use_extension_reply_t, decltype(&std::free)> extension(
        xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr), &std::free);
    if (!extension || !extension->supported)
        return false;
    constexpr std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const std::unique_ptr<xcb_xkb_per_client_flags_reply_t, decltype(&std::free)> flags(
        xcb_xkb_per_client_flags_reply(
            connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0),
            nullptr),
        &std::free);
    return flags && (flags->supported & detectable) && (flags->value & detectable);
}

} // namespace native
