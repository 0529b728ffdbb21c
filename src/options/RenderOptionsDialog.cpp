/*
 * Builds the "Batch-Optionen" dialog over a Workspace's shared state, placed in twips. It keeps
 * the old object names such as "Combo1" on descriptively named members. load reads the stored
 * options and presses the hidden rebuild button. rebuildLists fills the value lists, key labels
 * and accessible names from OptionTables for the current file type. takeOptions copies the five
 * box texts into the shared state and redraws the example. OK saves and shows the written file.
 * Each box filters wheel events so that only the focused box reacts.
 */
#include "RenderOptionsDialog.h"

#include "widgets/LabelledComboBox.h"

#include "rules/OptionTables.h"
#include "core/AppInfo.h"
#include "core/RenderOptions.h"
#include "core/Workspace.h"
#include "seams/Clock.h"
#include "widgets/DialogButton.h"
#include "widgets/EscapeCloses.h"
#include "widgets/TextPane.h"
#include "widgets/Twips.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>

#include <tuple>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

QComboBox *combo(QWidget *parent, int l, int t)
{
    // Callers set each box's object name afterwards. The edit text starts empty until load and
    // rebuildLists fill it.
    auto *c = new LabelledComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // What the user types is the value, exactly: no completion from the entries.
    c->setCompleter(nullptr);
    // The wheel changes a value only in the box that has the focus (see eventFilter).
    c->setFocusPolicy(Qt::StrongFocus);
    placeTwips(c, l, t, 2535, 315);
    return c;
}

// Long entries ("2-bits (RGBA 8-bits Alpha)") are shown from their start, not their tail.
void showFromStart(QComboBox *box)
{
    // Needs an editable box, since lineEdit() is null otherwise; every box made by combo() is
    // editable.
    box->lineEdit()->setCursorPosition(0);
}

QLabel *keyLabel(QWidget *parent, const QString &tip, int l, int t)
{
    // Starts without text; rebuildLists sets it to the current key.
    auto *x = new QLabel(parent);
    x->setToolTip(tip);
    placeTwips(x, l, t, 1400, 300);
    return x;
}

void setList(QComboBox *box, const QStringList &entries)
{
    box->clear();
    box->addItems(entries);
}

QString optionsFile()
{
    // The INI lives under AppInfo::settingsFolder(), written with a Windows separator.
    return AppInfo::settingsFolder() + QStringLiteral("\\batch_optionen.ini");
}

} // namespace

// The workspace is held by reference and must outlive the dialog.
RenderOptionsDialog::RenderOptionsDialog(Workspace &workspace, QWidget *parent)
    : UnloadingDialog(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("BatchOptionen"));
    setWindowTitle(QStringLiteral("Batch-Optionen"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(twips(9420), twips(4830));

    exampleLabel = new QLabel(QStringLiteral("Beispielfenster für Set-Dateien"), this);
    exampleLabel->setObjectName(QStringLiteral("Label6"));
    placeTwips(exampleLabel, 90, 135, 4740, 255);
    examplePane = new TextPane(this);
    examplePane->setObjectName(QStringLiteral("RichTextBox1"));
    // The pane takes its accessible name from the label's caption.
    examplePane->setAccessibleName(exampleLabel->text());
    placeTwips(examplePane, 90, 405, 4740, 4335);

    optionsFrame = new QGroupBox(QStringLiteral("Optionen"), this);
    optionsFrame->setObjectName(QStringLiteral("Frame1"));
    placeTwips(optionsFrame, 4995, 90, 4335, 4650);
    // Never shown: pressed from code to rebuild the lists. Its caption is its name and a word.
    rebuildButton = dialogButton(optionsFrame, QString(), QString(), 1620, 225, 2490, 420);
    rebuildButton->setObjectName(QStringLiteral("Command4"));
    // The caption becomes "Command4 checken".
    rebuildButton->setText(rebuildButton->objectName() + QStringLiteral(" checken"));
    rebuildButton->setVisible(false);
    takeOptionsButton =
        dialogButton(optionsFrame, QStringLiteral("Aktualisieren"), QString(), 1620, 900, 2490, 420);
    takeOptionsButton->setObjectName(QStringLiteral("Command2"));
    fileTypeLabel = keyLabel(optionsFrame, QStringLiteral("Dateiformat"), 180, 1440);
    fileTypeLabel->setObjectName(QStringLiteral("Label1"));
    fileTypeBox = combo(optionsFrame, 1620, 1395);
    fileTypeBox->setObjectName(QStringLiteral("Combo1"));
    aspectRatioLabel = keyLabel(optionsFrame, QStringLiteral("Seitenverhältnis"), 180, 1845);
    aspectRatioLabel->setObjectName(QStringLiteral("Label2"));
    aspectRatioBox = combo(optionsFrame, 1620, 1800);
    aspectRatioBox->setObjectName(QStringLiteral("Combo2"));
    resolutionLabel = keyLabel(optionsFrame, QStringLiteral("Bildauflösung in Pixel"), 180, 2205);
    resolutionLabel->setObjectName(QStringLiteral("Label3"));
    resolutionBox = combo(optionsFrame, 1620, 2205);
    resolutionBox->setObjectName(QStringLiteral("Combo3"));
    bitDepthLabel = keyLabel(optionsFrame, QStringLiteral("Farbtiefe"), 180, 2610);
    bitDepthLabel->setObjectName(QStringLiteral("Label4"));
    bitDepthBox = combo(optionsFrame, 1620, 2610);
    bitDepthBox->setObjectName(QStringLiteral("Combo4"));
    compressionLabel = keyLabel(optionsFrame, QStringLiteral("Komprimiert (kleinere Datei)"), 180, 3015);
    compressionLabel->setObjectName(QStringLiteral("Label5"));
    compressionBox = combo(optionsFrame, 1620, 3015);
    compressionBox->setObjectName(QStringLiteral("Combo5"));
    okButton = dialogButton(optionsFrame, QStringLiteral("OK"), QStringLiteral("Einstellungen speichern"),
                            1665, 3420, 2490, 510);
    okButton->setObjectName(QStringLiteral("Command1"));
    cancelButton = dialogButton(optionsFrame, QStringLiteral("&Abbrechen"),
                                QStringLiteral("Abbrechen und Fenster schliessen"), 1665, 3960, 2490, 510);
    cancelButton->setObjectName(QStringLiteral("Command3"));
    showFileButton = dialogButton(optionsFrame, QStringLiteral("< &INI"),
                                  QStringLiteral("Gespeicherte INI-Datei anzeigen"), 135, 4050, 510, 375);
    showFileButton->setObjectName(QStringLiteral("Command5"));

    connect(rebuildButton, &QPushButton::clicked, this, &RenderOptionsDialog::rebuildLists);
    connect(takeOptionsButton, &QPushButton::clicked, this, &RenderOptionsDialog::takeOptions);
    connect(okButton, &QPushButton::clicked, this, &RenderOptionsDialog::saveOptions);
    connect(showFileButton, &QPushButton::clicked, this, &RenderOptionsDialog::showSavedFile);
    connect(cancelButton, &QPushButton::clicked, this, &RenderOptionsDialog::unload);
    connect(fileTypeBox, &QComboBox::activated, this, [this] {
        // load sets keepStoredOptions true for its first rebuild; a file type the user chooses
        // clears it before the lists are rebuilt.
        m_workspace.sharedState().keepStoredOptions = false;
        rebuildButton->click();
    });
    // Each value box writes only its own field and then presses takeOptionsButton, which copies
    // all five boxes anyway.
    const std::pair<QComboBox *, QString SharedState::*> valueBoxes[] = {
        {aspectRatioBox, &SharedState::aspectRatio},
        {resolutionBox, &SharedState::resolution},
        {bitDepthBox, &SharedState::bitDepth},
        {compressionBox, &SharedState::compression}};
    for (const auto &[box, field] : valueBoxes) {
        // Structured bindings cannot be captured by a lambda before C++20, hence the
        // init-captures.
        connect(box, &QComboBox::activated, this, [this, box = box, field = field] {
            m_workspace.sharedState().*field = box->currentText();
            takeOptionsButton->click();
        });
    }
    // These connections come after the ones above, so Qt runs showFromStart once the value has
    // been taken or the lists rebuilt.
    for (QComboBox *box : {fileTypeBox, aspectRatioBox, resolutionBox, bitDepthBox, compressionBox}) {
        box->installEventFilter(this);
        connect(box, &QComboBox::activated, this, [box] { showFromStart(box); });
    }
    EscapeCloses::install(this, [this] { unload(); });
}

bool RenderOptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Scrolling over the dialog must not switch the file type and reset the other boxes.
    if (event->type() == QEvent::Wheel) {
        auto *box = qobject_cast<QComboBox *>(watched);
        // A wheel event over an unfocused box is swallowed; a focused box still scrolls its
        // values.
        if (box && !box->hasFocus())
            return true;
    }
    return UnloadingDialog::eventFilter(watched, event);
}

// The order matches the old dialog. Stored options are read first, the file type comes from them,
// the rebuild runs with keepStoredOptions true, and takeOptions writes the box texts back.
// showExample then runs once more.
void RenderOptionsDialog::load()
{
    SharedState &s = m_workspace.sharedState();
    RenderOptions::read(s);
    setList(fileTypeBox, OptionTables::fileTypeNames());
    fileTypeBox->setEditText(s.fileType);
    showFromStart(fileTypeBox);
    s.keepStoredOptions = true;
    rebuildButton->click();
    takeOptionsButton->click();
    showExample();
    showFileButton->setToolTip(QStringLiteral("Gespeicherte INI-Datei anzeigen: ") + optionsFile());
}

void RenderOptionsDialog::rebuildLists()
{
    SharedState &s = m_workspace.sharedState();
    // The compression list is reset every time. The other three lists change only when the file
    // type matched, so an unknown typed type keeps the old lists.
    setList(compressionBox, OptionTables::compressionEntries());
    const OptionTables::Rebuild r = OptionTables::rebuild(s, fileTypeBox->currentText());
    if (r.matched) {
        setList(aspectRatioBox, r.aspectEntries);
        setList(resolutionBox, r.resolutionEntries);
        setList(bitDepthBox, r.bitDepthEntries);
    }
    // The labels show the key fields of the shared state as they stand after rebuild.
    fileTypeLabel->setText(s.fileTypeKey);
    aspectRatioLabel->setText(s.aspectRatioKey);
    resolutionLabel->setText(s.resolutionKey);
    bitDepthLabel->setText(s.bitDepthKey);
    compressionLabel->setText(s.compressionKey);
    // A screen reader names each box in German by what it sets, not by the value it holds nor
    // by the set file's key its label shows (which changes with the file type); the label is
    // the box's buddy (the labelled-by relation), and the box's text field, which has the focus,
    // carries the name too.
    const std::tuple<QComboBox *, QLabel *, const char *> named[] = {
        {fileTypeBox, fileTypeLabel, "Dateiformat"},
        {aspectRatioBox, aspectRatioLabel, "Seitenverhältnis oder Papiergröße"},
        {resolutionBox, resolutionLabel, "Bildauflösung"},
        {bitDepthBox, bitDepthLabel, "Farbtiefe"},
        {compressionBox, compressionLabel, "Komprimierung oder Vorschau"}};
    for (const auto &[box, label, name] : named) {
        // With label text " Key ", the name becomes "Farbtiefe (Key)". An empty label gives
        // "Farbtiefe ()".
        const QString german = QString::fromUtf8(name) + QStringLiteral(" (") + label->text().trimmed() +
                               QLatin1Char(')');
        box->setAccessibleName(german);
        label->setBuddy(box);
        if (box->lineEdit())
            box->lineEdit()->setAccessibleName(german);
    }
    // r.texts holds aspect, resolution, bit depth and compression in that order. They are applied
    // even when nothing matched.
    QComboBox *boxes[4] = {aspectRatioBox, resolutionBox, bitDepthBox, compressionBox};
    for (int i = 0; i < 4; ++i) {
        boxes[i]->setEditText(r.texts[i]);
        showFromStart(boxes[i]);
    }
}

void RenderOptionsDialog::takeOptions()
{
    SharedState &s = m_workspace.sharedState();
    // For an editable box currentText is the edit text, so typed values are taken as they stand.
    s.fileType = fileTypeBox->currentText();
    s.aspectRatio = aspectRatioBox->currentText();
    s.resolution = resolutionBox->currentText();
    s.bitDepth = bitDepthBox->currentText();
    s.compression = compressionBox->currentText();
    showExample();
}

void RenderOptionsDialog::showExample()
{
    exampleLabel->setText(QStringLiteral("Beispielfenster für Set-Dateien"));
    // The example uses the workspace's model list folder, the default locale and the clock, so a
    // FixedClock makes it repeatable.
    examplePane->setText(OptionTables::exampleText(m_workspace.sharedState(), m_workspace.modelListFolder(),
                                                   QLocale(), Clock::instance().now()));
}

void RenderOptionsDialog::saveOptions()
{
    // Takes the box texts first, so the file holds what the boxes show.
    takeOptionsButton->click();
    {
        WaitCursor wait;
        // A failed write must not look like a saved file.
        exampleLabel->setText(RenderOptions::write(m_workspace.sharedState())
                                  ? optionsFile()
                                  : QStringLiteral("Speichern fehlgeschlagen: ") + optionsFile());
    }
    examplePane->clear();
    // The pane then shows the file as read back from disk.
    examplePane->loadFile(optionsFile());
}

void RenderOptionsDialog::showSavedFile()
{
    examplePane->clear();
    examplePane->loadFile(optionsFile());
}
