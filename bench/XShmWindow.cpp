// SPDX-License-Identifier: MIT
#include "bench/XShmWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstring>
#include <stdexcept>
#include <sys/ipc.h>
#include <sys/shm.h>

struct XShmWindow::Server {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
};

XShmWindow::XShmWindow(int width, int height) : server_(std::make_unique<Server>()), width_(width), height_(height)
{
    Server& x = *server_;
    x.display = XOpenDisplay(nullptr);
    if (!x.display)
        throw std::runtime_error("cannot open the display");
    const int screen = DefaultScreen(x.display);
    if (!XShmQueryExtension(x.display) || DefaultDepth(x.display, screen) != 24) {
        XCloseDisplay(x.display);
        throw std::runtime_error("the server has no shared memory for 24-bit images");
    }
    x.image = XShmCreateImage(x.display, DefaultVisual(x.display, screen), 24, ZPixmap, nullptr, &x.segment,
                              static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!x.image || x.image->bits_per_pixel != 32 || x.image->bytes_per_line != 4 * width) {
        if (x.image)
            XDestroyImage(x.image);
        XCloseDisplay(x.display);
        throw std::runtime_error("the server's 24-bit images are not 32-bit pixels");
    }
    // Readable and writable by this user only; marked for removal once the
    // server has it too, so that it goes with the last of the two.
    const std::size_t bytes = static_cast<std::size_t>(x.image->bytes_per_line) * static_cast<std::size_t>(height);
    x.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* memory = x.segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(x.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        if (x.segment.shmid >= 0)
            shmctl(x.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(x.image);
        XCloseDisplay(x.display);
        throw std::runtime_error("no shared memory for the image");
    }
    x.segment.shmaddr = x.image->data = static_cast<char*>(memory);
    x.segment.readOnly = True;
    XShmAttach(x.display, &x.segment);
    XSync(x.display, False);
    shmctl(x.segment.shmid, IPC_RMID, nullptr);
    pixels_ = static_cast<std::uint32_t*>(memory);
    std::memset(memory, 0, bytes);

    left_ = DisplayWidth(x.display, screen) - width;
    top_ = DisplayHeight(x.display, screen) - height;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True; // where it is put, without a frame
    attributes.event_mask = ExposureMask;
    x.window = XCreateWindow(x.display, RootWindow(x.display, screen), left_, top_, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWEventMask, &attributes);
    x.gc = XCreateGC(x.display, x.window, 0, nullptr);
    XMapWindow(x.display, x.window);
    // Shown once the server has exposed the whole window.
    XEvent event;
    do
        XWindowEvent(x.display, x.window, ExposureMask, &event);
    while (event.xexpose.count != 0);
}

XShmWindow::~XShmWindow()
{
    Server& x = *server_;
    XShmDetach(x.display, &x.segment);
    XFreeGC(x.display, x.gc);
    XDestroyWindow(x.display, x.window);
    XSync(x.display, False);
    XDestroyImage(x.image); // the image only: its pixels are the segment's
    shmdt(x.segment.shmaddr);
    XCloseDisplay(x.display);
}

unsigned long XShmWindow::Id() const { return server_->window; }

void XShmWindow::Show()
{
    Server& x = *server_;
    XShmPutImage(x.display, x.window, x.gc, x.image, 0, 0, 0, 0, static_cast<unsigned>(width_),
                 static_cast<unsigned>(height_), False);
    XSync(x.display, False);
}

std::vector<std::uint32_t> XShmWindow::Grab(unsigned long window, int x, int y, int width, int height)
{
    XImage* shown = XGetImage(server_->display, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!shown)
        return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(shown, column, row)) & 0xffffffu);
    XDestroyImage(shown);
    return pixels;
}
