#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What a screen reader learns of a LabelledComboBox: a combo box named by its accessible name
// (the label's text), its value the chosen entry, and the action that opens its list.
class LabelledComboAccessible : public QAccessibleWidget
{
public:
    explicit LabelledComboAccessible(QComboBox *box);

    // Registers the interface with Qt's accessibility, once.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QComboBox *box() const;
};
