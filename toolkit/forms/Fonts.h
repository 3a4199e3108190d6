// SPDX-License-Identifier: MIT
#pragma once

// A widget's font by the old library's terms: a family name and a character
// height in pixels. The forms were laid out for the old library's fonts;
// where one is missing, fonts of the same metrics stand in for it.

#include <string>

class QWidget;

void SetWidgetFontName(QWidget& widget, const std::string& name);
void SetWidgetFontHeight(QWidget& widget, int pixels);
