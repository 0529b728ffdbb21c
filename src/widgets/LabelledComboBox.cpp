/*
 * Installs the combo's accessible interface as each box is made, before it can be shown.
 */
#include "LabelledComboBox.h"

#include "LabelledComboAccessible.h"

LabelledComboBox::LabelledComboBox(QWidget *parent) : QComboBox(parent)
{
    LabelledComboAccessible::install();
}
