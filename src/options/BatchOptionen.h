/*
 * Declares the Batch-Optionen dialog on top of frmMain. Its widget pointers are public and stay
 * null until the constructor creates them. Load must be called after construction to fill the
 * boxes and the example.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TextPane;
class frmMain;

// "Batch-Optionen": the five render options, an example set file and saving them.
class BatchOptionen : public QDialog
{
    Q_OBJECT
public:
    explicit BatchOptionen(frmMain *main);

    QLabel *Label6 = nullptr;
    TextPane *RichTextBox1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr, *Combo3 = nullptr, *Combo4 = nullptr, *Combo5 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command5 = nullptr;

    // Reads the INI file into frmMain's s and fills every box from it; call it after construction.
    void Load();
    void Beispielfenster();
    void Command4_Click();
    void Command2_Click();
    void Command1_Click();
    void Command5_Click();
    // Hides the dialog and schedules its deletion.
    void unload();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Not owned. frmMain is also the Qt parent, so it outlives the dialog.
    frmMain *m_main;
};
