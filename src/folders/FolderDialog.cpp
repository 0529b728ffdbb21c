/*
 * Builds the fixed "Batch Optionen" layout for a Workspace and gives its widgets the object names
 * Label1…, Text1… and Command1…. load fills the four boxes from the workspace's shared state after
 * FolderSettings::validated. browse fills one box from the file chooser. saveFolders refuses text
 * that Windows-1252 cannot carry, puts the folders in the form asFolder gives, writes the settings
 * and updates the shared state. It then reports a missing path or a failed save in errorLabel, and
 * the workspace shows the folders. Cancel and Escape end in unload.
 */
#include "FolderDialog.h"

#include "widgets/Contrast.h"

#include "FileChooser.h"
#include "core/FolderSettings.h"
#include "core/Workspace.h"
#include "widgets/DialogButton.h"
#include "widgets/EscapeCloses.h"
#include "files/FileSystem.h"
#include "widgets/Twips.h"
#include "core/Win1252.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace
{

// The text the chooser leaves in its name field for a folder; browse removes it from the result.
const QString folderPreset = QStringLiteral("Nur Ordner öffnen, danach Öffnen drücken");

// Both helpers place a child at design coordinates in twips; every box shares the left edge and
// size, and only its top differs.
QLabel *label(QWidget *parent, const QString &text, int l, int t, int w, int h)
{
    auto *x = new QLabel(text, parent);
    placeTwips(x, l, t, w, h);
    return x;
}

QLineEdit *box(QWidget *parent, const QString &text, int t)
{
    auto *x = new QLineEdit(text, parent);
    placeTwips(x, 315, t, 4785, 375);
    return x;
}

} // namespace

FolderDialog::FolderDialog(Workspace &workspace, QWidget *parent)
    : UnloadingDialog(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("Batch Optionen"));
    // A fixed dialog: a title and a close button, nothing to minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(twips(5850), twips(6210));

    titleLabel = label(this, QStringLiteral("Ziel-Ordner ändern:"), 315, 180, 2805, 360);
    titleLabel->setObjectName(QStringLiteral("Label4"));
    QFont big(QStringLiteral("MS Sans Serif"));
    big.setPointSizeF(13.5);
    big.setBold(true);
    titleLabel->setFont(big);
    // Where the bold face runs wider than the design font, the caption keeps its full text.
    titleLabel->setMinimumWidth(std::min(titleLabel->sizeHint().width(), twips(5850 - 315 - 90)));
    titleLabel->resize(std::max(titleLabel->width(), titleLabel->minimumWidth()), titleLabel->height());
    batchExampleLabel = label(this, QStringLiteral("c:\\topas\\batch\\"), 315, 1035, 4785, 375);
    batchExampleLabel->setObjectName(QStringLiteral("Label1"));
    // initialValues lists batch, models, pictures and program in that order, at indices 0 to 3;
    // load replaces these values.
    batchEdit = box(this, FolderSettings::initialValues()[0], 1440);
    batchEdit->setObjectName(QStringLiteral("Text1"));
    const QString folderTip = QStringLiteral("Ordner ohne Datei auswählen und OK drücken.");
    browseBatchButton = dialogButton(this, QString(), folderTip, 5175, 1395, 600, 465);
    browseBatchButton->setObjectName(QStringLiteral("Command1"));
    modelsExampleLabel = label(this, QStringLiteral("c:\\topas\\models\\"), 315, 1980, 4785, 330);
    modelsExampleLabel->setObjectName(QStringLiteral("Label2"));
    modelsEdit = box(this, FolderSettings::initialValues()[1], 2340);
    modelsEdit->setObjectName(QStringLiteral("Text2"));
    browseModelsButton = dialogButton(this, QString(), folderTip, 5175, 2295, 600, 465);
    browseModelsButton->setObjectName(QStringLiteral("Command2"));
    picturesExampleLabel = label(this, QStringLiteral("c:\\topas\\pictures\\"), 315, 2925, 4785, 375);
    picturesExampleLabel->setObjectName(QStringLiteral("Label3"));
    picturesEdit = box(this, FolderSettings::initialValues()[2], 3285);
    picturesEdit->setObjectName(QStringLiteral("Text3"));
    browsePicturesButton = dialogButton(this, QString(), folderTip, 5175, 3240, 600, 465);
    browsePicturesButton->setObjectName(QStringLiteral("Command3"));
    programExampleLabel = label(this, QStringLiteral("c:\\topas\\tpdta.exe"), 315, 3915, 3075, 375);
    programExampleLabel->setObjectName(QStringLiteral("Label6"));
    programLabel = label(this, QStringLiteral("Programm"), 3960, 3915, 1140, 375);
    programLabel->setObjectName(QStringLiteral("Label7"));
    programLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    programEdit = box(this, FolderSettings::initialValues()[3], 4275);
    programEdit->setObjectName(QStringLiteral("Text4"));
    browseProgramButton = dialogButton(this, QString(), QStringLiteral("Programm auswählen und OK drücken."),
                                       5175, 4320, 600, 465);
    browseProgramButton->setObjectName(QStringLiteral("Command5"));
    // The three folder choosers get a folder icon; the program chooser gets a file icon further
    // down.
    for (QPushButton *b : {browseBatchButton, browseModelsButton, browsePicturesButton})
        b->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // The boxes stand under examples, not labels, and the choosers show icons only: a screen
    // reader hears what each is for.
    const std::pair<QWidget *, const char *> names[] = {
        {batchEdit, "Batch-Ordner"},           {browseBatchButton, "Batch-Ordner wählen"},
        {modelsEdit, "Modell-Ordner"},         {browseModelsButton, "Modell-Ordner wählen"},
        {picturesEdit, "Bilder-Ordner"},       {browsePicturesButton, "Bilder-Ordner wählen"},
        {programEdit, "Programm (Topas)"},     {browseProgramButton, "Programm wählen"},
    };
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(QString::fromUtf8(name));
    browseProgramButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    errorLabel = label(this, QString(), 315, 4680, 4830, 555);
    errorLabel->setObjectName(QStringLiteral("Label5"));
    errorLabel->setWordWrap(true);
    QPalette red = errorLabel->palette();
    // The red for the error text is passed through Contrast::readable with the palette's window
    // colour as background.
    red.setColor(QPalette::WindowText, Contrast::readable(QColor(255, 0, 0), red.color(QPalette::Window)));
    errorLabel->setPalette(red);
    renderOptionsButton =
        dialogButton(this, QStringLiteral("Optionen"), QStringLiteral("mehr Optionen"), 315, 5130, 4830, 465);
    renderOptionsButton->setObjectName(QStringLiteral("Command4"));
    renderOptionsButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    okButton = dialogButton(this, QStringLiteral("OK"), QStringLiteral("Einstellungen speichern."), 315, 5625,
                            2430, 465);
    okButton->setObjectName(QStringLiteral("OKButton"));
    cancelButton = dialogButton(this, QStringLiteral("&Abbrechen"), QString(), 2790, 5625, 2340, 465);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    // renderOptionsButton sits over the lower part of errorLabel, as in the layout it follows.
    renderOptionsButton->raise();

    for (QPushButton *b : {browseBatchButton, browseModelsButton, browsePicturesButton, browseProgramButton})
        connect(b, &QPushButton::clicked, this, [this, b] { browse(b); });
    connect(okButton, &QPushButton::clicked, this, &FolderDialog::saveFolders);
    connect(cancelButton, &QPushButton::clicked, this, &FolderDialog::unload);
    // The render options are opened through the workspace, and this dialog stays open.
    connect(renderOptionsButton, &QPushButton::clicked, this, [this] { m_workspace.showRenderOptions(); });
    EscapeCloses::install(this, [this] { unload(); });
}

void FolderDialog::load()
{
    // The settings are read again first, so that the boxes show what the file holds now.
    m_workspace.readFolderSettings();
    const SharedState &s = m_workspace.sharedState();
    // validated takes and returns the four values in the order of the boxes.
    const QStringList values =
        FolderSettings::validated({s.batchFolder, s.modelsFolder, s.picturesFolder, s.programPath});
    batchEdit->setText(values[0]);
    modelsEdit->setText(values[1]);
    picturesEdit->setText(values[2]);
    programEdit->setText(values[3]);
}

void FolderDialog::browse(QPushButton *button)
{
    const bool program = button == browseProgramButton;
    // Any button other than the three folder choosers stands for the program box.
    QLineEdit *target = button == browseBatchButton      ? batchEdit
                        : button == browseModelsButton   ? modelsEdit
                        : button == browsePicturesButton ? picturesEdit
                                                         : programEdit;
    FileChooser::Request r;
    r.initialFolder = target->text();
    if (program) {
        r.presetName = QStringLiteral("Programm wählen. Pfad öffnen.");
        r.title = QStringLiteral("Programm suchen");
        r.filters = {{QStringLiteral("Programm  (TPDTA.EXE)"), QStringLiteral("*.exe")},
                     {QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("*.*")}};
        // selectedFilter is 1-based: the program chooser starts on *.exe, the folder choosers on
        // "Alle Dateien".
        r.selectedFilter = 1;
    } else {
        r.presetName = folderPreset;
        r.title = QStringLiteral("Nur Ordner öffnen.");
        // Each folder gets its own patterns, but the filter label reads "Modelle" for all three.
        const QString patterns = button == browseBatchButton    ? QStringLiteral("*.que;*.set")
                                 : button == browseModelsButton ? QStringLiteral("*.mdl")
                                                                : QStringLiteral("*.tga;*.bmp;*.tif");
        r.filters = {{QStringLiteral("Modelle (") + patterns + QLatin1Char(')'), patterns},
                     {QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("*.*")}};
        r.selectedFilter = 2;
    }
    QString result = FileChooser::instance().open(this, r);
    // Example: "d:\models\" followed by the preset gives "d:\models\". A cancel returns the preset
    // alone and leaves an empty text, which is rejected.
    result.remove(r.presetName);
    // A folder must be non-empty and exist, and a program must be an existing file; otherwise the
    // box keeps its text.
    const bool accepted = program ? Fs::fileExists(result) : (!result.isEmpty() && Fs::folderExists(result));
    if (accepted)
        target->setText(result);
}

void FolderDialog::saveFolders()
{
    // The file is Windows-1252: a character it cannot carry would come back as another folder.
    for (QLineEdit *b : {batchEdit, modelsEdit, picturesEdit, programEdit}) {
        const QString text = b->text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, length);
            // The first character that cannot be encoded stops the save: nothing is written, and
            // the shared state stays as it was.
            if (!Win1252::canEncode(character)) {
                errorLabel->setText(QStringLiteral("Nicht gespeichert: das Zeichen \"") + character +
                                    QStringLiteral("\" ist in Ordnernamen nicht möglich: ") + text);
                return;
            }
            i += length - 1;
        }
    }
    // The boxes show the folders in the form asFolder gives them, and that form is what is written
    // and stored.
    for (QLineEdit *b : {batchEdit, modelsEdit, picturesEdit})
        b->setText(FolderSettings::asFolder(b->text()));
    const bool saved = FolderSettings::write(batchEdit->text(), modelsEdit->text(), picturesEdit->text(),
                                             programEdit->text());
    // Only the three folders are copied into the shared state's fields; the program path enters it
    // only through unsavedFolders.
    SharedState &s = m_workspace.sharedState();
    s.batchFolder = batchEdit->text();
    s.modelsFolder = modelsEdit->text();
    s.picturesFolder = picturesEdit->text();
    // Until a save succeeds, the confirmed values stand in for the stale file.
    s.unsavedFolders =
        saved ? QStringList()
              : QStringList{batchEdit->text(), modelsEdit->text(), picturesEdit->text(), programEdit->text()};
    errorLabel->clear();
    const QString missingFolder = QStringLiteral("      Pfad nicht gefunden!");
    // Each message overwrites the one before it, so a failed save wins over a missing program
    // file, and that wins over a missing folder.
    for (QLineEdit *b : {batchEdit, modelsEdit, picturesEdit})
        if (!Fs::folderExists(b->text()))
            errorLabel->setText(b->text() + missingFolder);
    if (!Fs::fileExists(programEdit->text()))
        errorLabel->setText(programEdit->text() + QStringLiteral("      Datei nicht gefunden!"));
    if (!saved)
        errorLabel->setText(QStringLiteral("Speichern fehlgeschlagen: ") + FolderSettings::filePath());
    // The workspace shows the folders even after a failed save.
    m_workspace.showFolders();
}
