#pragma once

#include <QComboBox>

// A list box that a screen reader names by its label (its accessible name), as every other
// control: Qt's own interface names a list box by its value where the system is AT-SPI, so an
// options dialog would be read as "TGA", "3x4" instead of "Dateiformat", "Seitenverhältnis".
class LabelledComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LabelledComboBox(QWidget *parent = nullptr);
};
