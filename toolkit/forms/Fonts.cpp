// SPDX-License-Identifier: MIT
#include "toolkit/forms/Fonts.h"

#include "toolkit/forms/Latin1.h"

#include <QFont>
#include <QWidget>

namespace {

// The old library's fonts that the forms name, and the fonts of the same
// metrics that stand in for them, in order of choice.
void AddStandIns(const QString& family)
{
    if (family == QLatin1String("MS Sans Serif"))
        QFont::insertSubstitutions(family, {"Liberation Sans", "Arial", "Helvetica"});
}

} // namespace

void SetWidgetFontName(QWidget& widget, const std::string& name)
{
    const QString family = Latin1(name);
    AddStandIns(family);
    QFont font = widget.font();
    font.setFamily(family);
    widget.setFont(font);
}

void SetWidgetFontHeight(QWidget& widget, int pixels)
{
    QFont font = widget.font();
    font.setPixelSize(pixels);
    widget.setFont(font);
}
