#pragma once

#include <QImage>

// The program's icon, 64 x 64 in 32-bit colour: the first digits of pi as
// the program draws them, three pixels a digit, on a dark blue tile.
QImage QuenbarrowIcon();
