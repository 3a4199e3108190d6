// SPDX-License-Identifier: MIT
// The floor under the program's start: a bare Qt window of the main window's
// size, shown, with nothing in it. Once its event loop runs it says so in its
// title, and quenbarrow-first-picture times the start against it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    // The main window's client area at its design size.
    window.resize(914, 612);
    window.setWindowTitle(QStringLiteral("bare window"));
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        window.setWindowTitle(QStringLiteral("bare window in its event loop"));
        // Qt leaves a title in the connection's buffer until something
        // else goes out.
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            xcb_flush(x11->connection());
    });
    return application.exec();
}
