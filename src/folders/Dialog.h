#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class frmMain;

// "Batch Optionen": the batch, models and pictures folders and the program path. Its boxes
// are the working copy of these settings while it is loaded.
class Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Dialog(frmMain *main);

    QLabel *Label4 = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label6 = nullptr,
           *Label7 = nullptr, *Label5 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command5 = nullptr,
                *Command4 = nullptr, *OKButton = nullptr, *CancelButton = nullptr;

    void Load();
    void browse(QPushButton *button);
    void OKButton_Click();
    void unload();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmMain *m_main;
};
