// SPDX-License-Identifier: MIT
#include "toolkit/forms/Accessible.h"

#include "toolkit/forms/FormRegistry.h"
#include "toolkit/forms/FormWidget.h"
#include "toolkit/forms/GridWidget.h"

#include <QAccessibleWidget>

namespace {

// Asked whenever the role is read: the main form is known only once the
// application has adopted it.
class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(FormWidget* widget) : QAccessibleWidget(widget), form_(widget->Form()) { }

    QAccessible::Role role() const override
    {
        return FormRegistry::Main() == &form_ ? QAccessible::Window : QAccessible::Dialog;
    }

private:
    const TForm& form_;
};

// The form's and the grid's widgets have no meta-object of their own, so Qt
// asks for them by the name of QWidget.
QAccessibleInterface* ToolkitAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget"))
        return nullptr;
    if (auto* form = dynamic_cast<FormWidget*>(object))
        return new FormAccessible(form);
    if (auto* grid = dynamic_cast<GridWidget*>(object))
        return new QAccessibleWidget(grid, QAccessible::Graphic);
    return nullptr;
}

} // namespace

void InstallAccessibleRoles() { QAccessible::installFactory(ToolkitAccessible); }
