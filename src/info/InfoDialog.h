#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QLabel;

// The info dialog: picture, the info text in a scrolling field, a line and "&OK".
class InfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InfoDialog(QWidget *parent = nullptr);

    QLabel *logoPicture = nullptr;
    QPlainTextEdit *infoText = nullptr;
    QPushButton *okButton = nullptr;
};
