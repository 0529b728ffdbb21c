/*
 * Gives every LabelledComboBox its accessible interface. The name comes from the box's accessible
 * name, the value from its chosen entry, and the state and the single show-menu action come from
 * the box's popup list.
 */
#include "LabelledComboAccessible.h"

#include "AccessibleFactory.h"
#include "LabelledComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>

LabelledComboAccessible::LabelledComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

void LabelledComboAccessible::install()
{
    installAccessible<LabelledComboAccessible, LabelledComboBox>();
}

QComboBox *LabelledComboAccessible::box() const
{
    return static_cast<QComboBox *>(widget());
}

QString LabelledComboAccessible::text(QAccessible::Text t) const
{
    // Name falls back to the chosen entry only when no accessible name is set; Value is always the
    // chosen entry.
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
    // Expanded only while the list view exists and is shown.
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
