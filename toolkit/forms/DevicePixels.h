// SPDX-License-Identifier: MIT
#pragma once

// Layout pixels and device pixels, each way between them by one rule.
//
// Qt lays windows and widgets out in whole layout pixels; on a screen scaled
// by the desktop, `ratio` device (physical) pixels to a layout pixel, it
// paints into a backing store of device pixels. The grid's cells, a window's
// border and a typed client size are device pixels, so the toolkit converts
// at a few points, always by the rule given here for that kind of value.

#include <QRect>
#include <QSize>

// A size, to the nearest whole pixel with halves up: the rule Qt itself
// sizes a window's backing store by, and takes a size the window system
// sets in device pixels by. So a window's device size worked out here is
// the one Qt paints into, and a layout size worked out here is the one Qt
// will report. A layout size goes there and back unchanged at any ratio of
// at least 1; a device size need not, as some are no layout size at all
// (647 at 1.25: 517 gives 646, 518 gives 648).
QSize ToDeviceSize(QSize layout, double ratio);
QSize ToLayoutSize(QSize device, double ratio);

// The layout size to ask for `devicePixels`: of the two layout sizes around
// it, the one that gives exactly `devicePixels` by the rule above, if either
// does; else the nearer one, the smaller on a tie. At a ratio of at least 1
// it differs from ToLayoutSize only at such a tie, where that one takes the
// larger. Where no layout size gives it, the sizer asks the X server for the
// device size itself.
int LayoutPixelsFor(int devicePixels, double ratio);

// The layout size to ask for `devicePixels` where the window system shows a
// window of layout size L as L x `ratio` physical pixels, unrounded (a
// Wayland compositor at a fractional scale, which stretches the buffer Qt
// rounded over that span): of the layout sizes whose device size is whole,
// the one nearest `devicePixels`, the smaller on a tie. At 1.25 these are
// the multiples of 4, at 1.5 of 2, at 1.75 of 4; at a whole ratio every
// size, and the answer is LayoutPixelsFor's.
int WholeLayoutPixelsFor(int devicePixels, double ratio);

// An area, grown outward to whole pixels on the other side: every pixel it
// touches, even in part. A repaint asked in layout pixels then paints every
// device pixel of the cells it stands for, and rows handed to the screen in
// device pixels are asked in a layout area that covers them whole; rounding
// would leave the edges of a row unpainted at a ratio such as 1.25.
QRect ToDeviceRect(const QRect& layout, double ratio);
QRect ToLayoutRect(const QRect& device, double ratio);

// Whether a painter's offset in device pixels lies on a whole pixel, so that
// the canvas's rows can be copied straight into the backing store.
bool IsWholeDevicePixel(double offset);
