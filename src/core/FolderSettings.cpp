/*
 * Reads and writes the four paths kept in BatchOrdner_Optionen.txt in the settings folder: the
 * batch folder, models folder, pictures folder and program. A file that this program wrote ends
 * with a mark line and is read strictly by position. Any other file is read line by line, each
 * line placed by the keywords it contains and only then by its position. Unsaved values held in
 * the shared state take the place of the file. readAsAtStart repeats the window's start: read,
 * replace missing paths with fallbacks, read again.
 */
#include "FolderSettings.h"

#include "AppInfo.h"
#include "TextLines.h"
#include "files/FileSystem.h"

namespace FolderSettings
{

QString filePath()
{
    return AppInfo::settingsFolder() + QStringLiteral("\\BatchOrdner_Optionen.txt");
}

const QStringList &initialValues()
{
    // Used before the file is read. fallbackValues stand in for any of these that do not exist on
    // disk.
    static const QStringList values = {QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("d:\\models\\"),
                                       QStringLiteral("d:\\pictures\\"),
                                       QStringLiteral("c:\\topas\\tpdta.exe")};
    return values;
}

const QStringList &fallbackValues()
{
    static const QStringList values = {
        QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("c:\\topas\\models\\"),
        QStringLiteral("c:\\topas\\pictures\\"), QStringLiteral("c:\\topas\\tpdta.exe")};
    return values;
}

QStringList validated(const QStringList &values)
{
    QStringList out = values;
    for (int i = 0; i < 4 && i < out.size(); ++i) {
        const bool there = i < 3 ? Fs::folderExists(out[i]) : Fs::fileExists(out[i]);
        if (!there)
            out[i] = fallbackValues()[i];
    }
    return out;
}

QStringList readAsAtStart(SharedState &s)
{
    // The window reads the file twice: into the folder dialog's boxes, which validate what
    // they get, and then over those validated values.
    s.batchFolder = initialValues()[0];
    s.modelsFolder = initialValues()[1];
    s.picturesFolder = initialValues()[2];
    s.programPath = initialValues()[3];
    read(s);
    const QStringList boxes = validated({s.batchFolder, s.modelsFolder, s.picturesFolder, s.programPath});
    s.batchFolder = boxes[0];
    s.modelsFolder = boxes[1];
    s.picturesFolder = boxes[2];
    s.programPath = boxes[3];
    // The second read puts the file's values back over the validated ones, so a path the file
    // names stays even if missing. Only values the file leaves out keep their validated form.
    return read(s);
}

QString ownFormMark()
{
    return QStringLiteral("#Zerbalo: Batch, Modelle, Bilder, Programm");
}

QString asFolder(const QString &text)
{
    // An empty text stays empty. An ending "/" also counts as a folder ending.
    if (text.isEmpty() || text.endsWith(QLatin1Char('\\')) || text.endsWith(QLatin1Char('/')))
        return text;
    return text + QLatin1Char('\\');
}

void applyLine(SharedState &s, const QString &line, int position)
{
    if (line.trimmed().isEmpty())
        return;
    const QString lower = line.toLower();
    const bool hasExe = lower.contains(QLatin1String(".exe"));
    // A line is the program when it ends in ".exe", or when it is the fourth line and contains
    // ".exe" anywhere, as in "c:\topas\tpdta.exe /x".
    if (lower.trimmed().endsWith(QLatin1String(".exe")) || (position == 4 && hasExe)) {
        s.programPath = line;
        return;
    }
    // Without its final "\", a batch folder would put "c:\jobsstuhl.set" beside itself.
    const QString folder = asFolder(line);
    bool recognised = false;
    // These are substring tests on the lowercased line, and each match sets its field. So
    // "d:\batch\models\" sets both the batch and the models folder.
    if (lower.contains(QLatin1String("\\batch"))) {
        s.batchFolder = folder;
        recognised = true;
    }
    if (lower.contains(QLatin1String("\\models"))) {
        s.modelsFolder = folder;
        recognised = true;
    }
    if (lower.contains(QLatin1String("\\pictures"))) {
        s.picturesFolder = folder;
        recognised = true;
    }
    if (hasExe) {
        s.programPath = line;
        recognised = true;
    }
    if (recognised)
        return;
    // Only unrecognised lines fall back to their position, and lines after the fourth are ignored.
    switch (position) {
    case 1:
        s.batchFolder = folder;
        break;
    case 2:
        s.modelsFolder = folder;
        break;
    case 3:
        s.picturesFolder = folder;
        break;
    case 4:
        s.programPath = line;
        break;
    default:
        break;
    }
}

namespace
{

// The four values by position; a blank one leaves its variable as it is.
void applyByPosition(SharedState &s, const QStringList &values)
{
    QString *const targets[4] = {&s.batchFolder, &s.modelsFolder, &s.picturesFolder, &s.programPath};
    for (int i = 0; i < 4 && i < values.size(); ++i) {
        if (values[i].trimmed().isEmpty())
            continue;
        *targets[i] = i < 3 ? asFolder(values[i]) : values[i];
    }
}

} // namespace

QStringList read(SharedState &s)
{
    // Unsaved values replace the file entirely: it is not read and no notes are returned.
    if (!s.unsavedFolders.isEmpty()) {
        applyByPosition(s, s.unsavedFolders);
        return {};
    }
    const TextLines::SettingsFile file = TextLines::readSettingsFile(filePath());
    const QStringList notes = TextLines::leftOutNotes(QStringLiteral("BatchOrdner_Optionen.txt"), file);
    const QStringList &lines = file.lines;
    // The file's own form is recognised only when the fifth line equals the mark exactly. Blank
    // values then leave their fields unchanged.
    if (lines.size() >= 5 && lines[4] == ownFormMark()) {
        applyByPosition(s, lines.mid(0, 4));
        return notes;
    }
    for (int i = 0; i < lines.size(); ++i)
        applyLine(s, lines[i], i + 1);
    return notes;
}

QByteArray bytes(const QString &batch, const QString &models, const QString &pictures, const QString &program)
{
    // The mark goes in as the fifth line, so read later takes the positional path for this file.
    return TextLines::join({batch, models, pictures, program, ownFormMark()});
}

bool write(const QString &batch, const QString &models, const QString &pictures, const QString &program)
{
    return Fs::writeFileAtomic(filePath(), bytes(batch, models, pictures, program));
}

} // namespace FolderSettings
