#pragma once

#include "core/SharedState.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class FileListBox;
class TextPane;
class Dialog;
class BatchOptionen;
class Form1;
class Dialog2;

// The main window: model list and filters, batch pane, set panel, menus and status bar.
// It owns the state that all windows share.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    SharedState s;

    // Left column.
    QGroupBox *Frame1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command6 = nullptr;
    FileListBox *File1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *Command1 = nullptr;
    QLabel *Label1 = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *Command4 = nullptr;
    QCheckBox *Check2 = nullptr;
    // Middle column.
    QGroupBox *Frame2 = nullptr;
    QPushButton *Command2 = nullptr;
    TextPane *RichTextBox1 = nullptr;
    QLabel *Image1 = nullptr;
    QCheckBox *Check3 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Text3 = nullptr;
    QCheckBox *Check4 = nullptr;
    // Right column.
    QGroupBox *Frame3 = nullptr;
    QCheckBox *Check5 = nullptr;
    QCheckBox *Check7 = nullptr;
    QCheckBox *Check6 = nullptr;
    QPushButton *Command3 = nullptr;
    FileListBox *File2 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    TextPane *RichTextBox2 = nullptr;
    QPushButton *Command8 = nullptr;
    QPushButton *Command11 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Label8 = nullptr;
    // Bottom.
    QGroupBox *Frame4 = nullptr;
    QLabel *Label7 = nullptr;
    QGroupBox *Frame5 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command7 = nullptr;
    QPushButton *Command9 = nullptr;
    QLabel *Image3 = nullptr;
    // Status bar panels: message line, date, time of day.
    QLabel *Panel1 = nullptr;
    QLabel *Panel2 = nullptr;
    QLabel *Panel3 = nullptr;

    // Menus.
    QMenu *mnuDatei = nullptr;
    QMenu *mnuEinstellungen = nullptr;
    QMenu *mnuModells = nullptr;
    QMenu *mnuBatch = nullptr;
    QMenu *mnuSet = nullptr;
    QMenu *mnuhilfe = nullptr;
    QAction *mnuCADProgrammstarten = nullptr;
    QAction *mnuCADProgrammSetup = nullptr;
    QAction *mnuSymbolDesktop = nullptr;
    QAction *mnuAutostart = nullptr;
    QAction *mnuStartProgramme = nullptr;
    QAction *mnuSchalter = nullptr;
    QAction *mnuBeenden = nullptr;
    QAction *mnuModelsOptionen = nullptr;
    QAction *mnuAuswahlEin = nullptr;
    QAction *mnuAuswahlAus = nullptr;
    QAction *mnuListenansicht = nullptr;
    QAction *mnuExplorer = nullptr;
    QAction *mnuBatchOptionen1 = nullptr;
    QAction *mnuAktu = nullptr;
    QAction *mnuBatchOptionen = nullptr;
    QAction *mnuSetOptionen = nullptr;
    QAction *mnulöschen = nullptr;
    QAction *mnuBatchSetlöschen = nullptr;
    QAction *mnuBatchDateimarkieren = nullptr;
    QAction *mnuInfo = nullptr;
    QAction *mnuhilfe2 = nullptr;
    QAction *mnuHomepage = nullptr;

    // The other windows, while they are loaded.
    QPointer<Dialog> dialog;
    QPointer<BatchOptionen> batchOptionen;
    QPointer<Form1> form1;
    QPointer<Dialog2> dialog2;

    // Shows a menu as a context menu; tests replace it so that nothing blocks.
    std::function<void(QMenu *, const QPoint &)> popupMenu;

    // Procedures that other windows call.
    void Verzeichnisse();
    void OrdnerLesen();
    void batchque();
    void Fehler();
    void AlleSchalter();
    void SymbolMenueAktualisieren();
    void setStatus(const QString &text);
    QString status() const;
    void showFolderDialog();
    void showOptionsDialog();
    // Shows a cancelled loop's message and resets the window.
    void cancelLoop();

    // The click handlers, public so that every way in runs the same code.
    void Check1_Click();
    void Check2_Click();
    void Check3_Click();
    void Check4_Click();
    void Text2_Change();
    void Text3_Change();
    void File1_MouseUp(Qt::MouseButton button);
    void mnuAuswahlEin_Click();
    void mnuAuswahlAus_Click();
    void mnuAktu_Click();
    void Command5_Click();
    void Command2_Click();
    void mnuBatchDateimarkieren_Click();
    void listTypeClick(QCheckBox *box);
    void File2_MouseUp(Qt::MouseButton button);
    void Command11_Click();
    void mnulöschen_Click();
    void Command3_Click();
    void Command8_Click();
    void mnuListenansicht_Click();
    void mnuSchalter_Click();
    void mnuDatei_Opened();
    void DesktopSymbolUmschalten();
    void AutostartSymbolUmschalten();
    void mnuStartProgramme_Click();
    void StartProgrammeEintrag();
    void mnuCADProgrammstarten_Click();
    void mnuCADProgrammSetup_Click();
    void Command4_Click();
    void mnuHomepage_Click();
    void mnuInfo_Click();
    void mnuhilfe2_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createModelsFrame(QWidget *client);
    void createBatchFrame(QWidget *client);
    void createSetFrame(QWidget *client);
    void createBottom(QWidget *client);
    void createStatusBar();
    void createMenus();
    void connectControls();
    void Load();
    void updateClock();
    void setSetPaneText(const QString &text);
    // Selects the models whose change date `take` accepts (by days before today), lists their
    // set names in the batch pane and returns how many there are.
    int selectByChangeDate(const std::function<bool(int daysAgo)> &take);

    // True while the set pane shows the text of `Datei` as loaded (and perhaps edited).
    bool m_setPaneHoldsDatei = false;
};
