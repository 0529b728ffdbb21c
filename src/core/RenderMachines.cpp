/*
 * Reads, checks and writes the list of render machines, and splits a run of models over them by
 * weight. read() puts each line through problem() for that one machine, then checks it for a
 * duplicate against the lines already taken, so a bad line drops only itself. write() writes the
 * list back in the encoding the file had, or removes the file for an empty list. spread() does not
 * touch the file: it maps model indices to machine indices by cumulative weight.
 */
#include "RenderMachines.h"

#include "AppInfo.h"
#include "TextLines.h"
#include "files/FileSystem.h"

#include <QSet>

namespace RenderMachines
{

namespace
{

// problem() refuses this character inside names and folders, so each line of a checked list splits
// back into exactly four fields.
const QLatin1Char separator('|');

bool endsAsFolder(const QString &folder)
{
    return folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'));
}

// One folder however its path is spelt (letter case, either slash).
QString folderKey(QString folder)
{
    return folder.replace(QLatin1Char('/'), QLatin1Char('\\')).toLower();
}

} // namespace

QString filePath()
{
    return AppInfo::settingsFolder() + QStringLiteral("\\Render_Rechner.txt");
}

Read read()
{
    Read r;
    // Over-long lines and lines with a control character come back empty and are passed over below
    // as blank; leftOutNotes has already reported them.
    const TextLines::SettingsFile file = TextLines::readSettingsFile(filePath(), true);
    r.notes = TextLines::leftOutNotes(QStringLiteral("Render_Rechner.txt"), file);
    // Names and folders taken so far: each line is checked against them once (linear).
    QSet<QString> names;
    QSet<QString> folders;
    for (int i = 0; i < file.lines.size(); ++i) {
        const QString line = file.lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // split keeps empty fields, so "a||b|1" has four parts and is refused by problem() for its
        // empty folder, while any extra "|" makes five parts.
        const QStringList parts = line.split(separator);
        bool weightOk = false;
        RenderMachine m;
        QString why;
        if (parts.size() != 4)
            why = QStringLiteral("4 Felder erwartet (Name|Batch-Ordner von hier|Batch-Ordner auf dem Rechner|Gewicht)");
        else {
            // toInt on the trimmed field: "3" gives 3, while "3x" fails and the note quotes the
            // field as written.
            m = {parts[0].trimmed(), parts[1].trimmed(), parts[2].trimmed(), parts[3].trimmed().toInt(&weightOk)};
            why = weightOk ? problem({m}) : QStringLiteral("Gewicht ist keine Zahl: ") + parts[3].trimmed();
        }
        // Duplicates are judged against the lines already accepted, so the first of two lines is
        // kept and the later one refused; names compare without case ("Render2" and "render2"
        // collide).
        if (why.isEmpty() && names.contains(m.name.toLower()))
            why = QStringLiteral("Rechnername doppelt: ") + m.name;
        if (why.isEmpty() && folders.contains(folderKey(m.folderHere)))
            why = QStringLiteral("Batch-Ordner doppelt: ") + m.folderHere;
        if (!why.isEmpty()) {
            r.notes << QStringLiteral("Render_Rechner.txt: Zeile %1 verworfen: %2").arg(i + 1).arg(why);
            // Counts machine lines only; notes also holds what leftOutNotes reported.
            ++r.refused;
            continue;
        }
        names.insert(m.name.toLower());
        folders.insert(folderKey(m.folderHere));
        r.machines << m;
    }
    return r;
}

QByteArray bytes(const QList<RenderMachine> &machines, TextLines::Encoding encoding)
{
    QStringList lines = {QStringLiteral("# Name|Batch-Ordner von hier|Batch-Ordner auf dem Rechner|Gewicht")};
    for (const RenderMachine &m : machines)
        lines << m.name + separator + m.folderHere + separator + m.folderThere + separator +
                     QString::number(m.weight);
    return TextLines::join(lines, encoding);
}

bool write(const QList<RenderMachine> &machines)
{
    // An empty list removes the file; true also when there was none to remove.
    if (machines.isEmpty())
        return !Fs::fileExists(filePath()) || Fs::deleteFile(filePath());
    // Written back in the encoding it was read in: an editor's UTF-8 stays UTF-8.
    const TextLines::SettingsFile old = TextLines::readSettingsFile(filePath(), true);
    return Fs::writeFileAtomic(filePath(), bytes(machines, old.encoding));
}

// Checks the machines in list order and returns at the first fault found, so one message at most;
// an empty list gives an empty text.
QString problem(const QList<RenderMachine> &machines)
{
    QSet<QString> names;
    QSet<QString> folders;
    for (const RenderMachine &m : machines) {
        if (m.name.isEmpty())
            return QStringLiteral("Ein Rechner hat keinen Namen");
        // The name is given on the command line and stands in the settings file.
        if (m.name.contains(separator) || TextLines::hasControlCharacter(m.name) ||
            m.name.compare(QLatin1String("alle"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Rechnername nicht möglich: ") + m.name;
        if (names.contains(m.name.toLower()))
            return QStringLiteral("Rechnername doppelt: ") + m.name;
        names.insert(m.name.toLower());
        // Each folder must end in "\" or "/" and may hold neither the separator nor a control
        // character.
        for (const QString &folder : {m.folderHere, m.folderThere})
            if (!endsAsFolder(folder) || folder.contains(separator) || TextLines::hasControlCharacter(folder))
                return QStringLiteral("Batch-Ordner von %1 muss mit \\ enden: %2").arg(m.name, folder);
        if (m.weight < 1 || m.weight > 1000)
            return QStringLiteral("Gewicht von %1 muss zwischen 1 und 1000 liegen").arg(m.name);
        // Two names for one folder would give it two shares and count its jobs twice.
        if (folders.contains(folderKey(m.folderHere)))
            return QStringLiteral("Batch-Ordner doppelt: ") + m.folderHere;
        folders.insert(folderKey(m.folderHere));
    }
    return {};
}

// Weights below zero count as zero; a total of zero gives an empty result whatever the count.
std::vector<int> spread(const std::vector<int> &weights, int count)
{
    std::vector<int> out;
    out.reserve(size_t(std::max(count, 0)));
    qint64 total = 0;
    for (int w : weights)
        total += std::max(w, 0);
    if (total == 0)
        return out;
    // Machine i ends where the weights up to it end, rounded: every model has one, in order.
    qint64 upTo = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        upTo += std::max(weights[i], 0);
        // Rounded cumulative end: weights 2 and 1 over 6 models give total 3; after machine 0 upTo
        // is 2 and end is (12+1)/3 = 4, so models 0 to 3; after machine 1 end is (18+1)/3 = 6.
        // With a non-negative count the last end equals count, and a zero-weight machine gets no
        // models.
        const qint64 end = (upTo * count + total / 2) / total;
        while (qint64(out.size()) < end)
            out.push_back(int(i));
    }
    return out;
}

} // namespace RenderMachines
