#include "LabelledComboAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace
{

QAccessibleInterface *create(const QString &className, QObject *object)
{
    if (className == QLatin1String("LabelledComboBox") && object && object->isWidgetType())
        return new LabelledComboAccessible(static_cast<QComboBox *>(object));
    return nullptr;
}

} // namespace

LabelledComboAccessible::LabelledComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

void LabelledComboAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(create);
        return true;
    }();
    Q_UNUSED(installed);
}

QComboBox *LabelledComboAccessible::box() const
{
    return static_cast<QComboBox *>(widget());
}

QString LabelledComboAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && !box()->accessibleName().isEmpty())
        return box()->accessibleName();
    if (t == QAccessible::Name || t == QAccessible::Value)
        return box()->currentText();
    return QAccessibleWidget::text(t);
}

QAccessible::State LabelledComboAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view() && box()->view()->isVisible();
    s.editable = box()->isEditable();
    return s;
}

QStringList LabelledComboAccessible::actionNames() const
{
    return {showMenuAction()};
}

void LabelledComboAccessible::doAction(const QString &actionName)
{
    if (actionName == showMenuAction())
        box()->showPopup();
    else
        QAccessibleWidget::doAction(actionName);
}
