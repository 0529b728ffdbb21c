#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QLabel;

// The info dialog: picture, the info text in a scrolling field, a line and "&OK".
class Dialog2 : public QDialog
{
    Q_OBJECT
public:
    explicit Dialog2(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
