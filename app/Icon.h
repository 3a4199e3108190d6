// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// The program's icon, 64 x 64 in 32-bit colour: the first digits of pi as
// the program draws them, three pixels a digit, on a dark blue tile.
QImage QuenbarrowIcon();

// The same icon drawn at SIZE x SIZE pixels, antialiased: each size is drawn
// anew, so the larger ones keep sharp pixel edges.
QImage QuenbarrowIcon(int size);

// The same icon as an SVG document, for desktops that scale it themselves.
QByteArray QuenbarrowIconSvg();
