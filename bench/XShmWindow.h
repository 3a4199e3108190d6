// SPDX-License-Identifier: MIT
#pragma once

// The floor of a picture on X: a bare window of our own, on a connection of
// its own, that shows a 32-bit image through the server's shared memory
// (MIT-SHM), as a plain Xlib program would. No toolkit: the caller writes the
// image, and it is put on the window in one request. Xlib stays in the
// source, whose names would clash with the toolkit's.

#include <cstdint>
#include <memory>
#include <vector>

class XShmWindow {
public:
    // A window of `width` x `height` pixels at the bottom right of the screen,
    // shown and ready to draw on. Throws std::runtime_error, saying why, when
    // the server or its shared memory is not there.
    XShmWindow(int width, int height);
    ~XShmWindow();
    XShmWindow(const XShmWindow&) = delete;
    XShmWindow& operator=(const XShmWindow&) = delete;

    // The image's pixels, 0xffRRGGBB, one row after the other without a gap.
    std::uint32_t* Pixels() { return pixels_; }

    // Puts the whole image on the window and returns once the server has.
    void Show();

    unsigned long Id() const;
    // Where the window lies on the screen.
    int Left() const { return left_; }
    int Top() const { return top_; }

    // The pixels, 0xRRGGBB, that X window `window` shows in the `width` x
    // `height` rectangle from (`x`, `y`) on.
    std::vector<std::uint32_t> Grab(unsigned long window, int x, int y, int width, int height);

private:
    struct Server;
    std::unique_ptr<Server> server_;
    std::uint32_t* pixels_ = nullptr;
    int width_, height_, left_ = 0, top_ = 0;
};
