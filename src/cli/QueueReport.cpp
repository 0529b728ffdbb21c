#include "QueueReport.h"

#include "core/Counted.h"
#include "core/Win1252.h"
#include "files/DriveMap.h"
#include "files/FileSystem.h"

#include <QHash>
#include <QTextStream>

#include <deque>
#include <limits>

namespace CommandLine
{

namespace
{

// Lines shown at each end of a long list; the ones between are counted.
constexpr int shownAtEachEnd = 10;
// A longer line names no set file; it is counted, not held.
constexpr qsizetype maxKeptLine = 32 * 1024;

// A list of which only the first and the last few entries are kept, and how many there were.
struct EndsOfList {
    QStringList first;
    std::deque<QString> last;
    qint64 count = 0;

    void add(const QString &entry)
    {
        ++count;
        if (first.size() < shownAtEachEnd) {
            first << entry;
            return;
        }
        last.push_back(entry);
        if (last.size() > size_t(shownAtEachEnd))
            last.pop_front();
    }
    void print(QTextStream &out) const
    {
        for (const QString &e : first)
            out << "  " << e << '\n';
        const qint64 between = count - first.size() - qint64(last.size());
        if (between > 0)
            out << "  … " << between << " weitere …\n";
        for (const QString &e : last)
            out << "  " << e << '\n';
    }
};

// What a set file that no entry names holds, when that is not a whole set file.
QString setFileState(const QString &path)
{
    bool truncated = false;
    const Fs::ReadResult r = Fs::readHead(path, 64 * 1024, &truncated);
    if (r.status != Fs::ReadStatus::Ok)
        return QStringLiteral(" (nicht lesbar)");
    if (r.bytes.isEmpty())
        return QStringLiteral(" (leer)");
    // A set file has sixteen lines, each ended.
    if (!truncated && r.bytes.count('\n') < 16)
        return QStringLiteral(" (unvollständig)");
    return {};
}

} // namespace

bool reportQueue(const QString &batchFolder, FolderReads &reads, QTextStream &out, QTextStream &err)
{
    // Every set file of the folder, and whether an entry names it.
    const QStringList sets =
        Fs::listFiles(Fs::listFolderText(batchFolder), QStringLiteral("*.set"), false, nullptr, &reads);
    QHash<QString, bool> named;
    named.reserve(sets.size());
    for (const QString &name : sets)
        named.insert(DriveMap::lowerKey(batchFolder + name), false);

    EndsOfList entries;
    EndsOfList missing;
    const QString batchKey = DriveMap::lowerKey(batchFolder);
    // Bytes of the line being read beyond what is kept of it: a queue that someone filled with
    // one endless line costs no more memory than a line of the longest length a path may have.
    qint64 dropped = 0;
    const auto take = [&](QByteArrayView line) {
        const QString entry = Win1252::decode(line.toByteArray());
        const QString path = entry.trimmed();
        const qint64 length = line.size() + dropped;
        dropped = 0;
        if (path.isEmpty())
            return;
        if (length > maxKeptLine) {
            entries.add(entry.left(80) + QStringLiteral("… (Zeile mit %1 Bytes, keine Set-Datei)").arg(length));
            return;
        }
        entries.add(entry);
        const QString key = DriveMap::lowerKey(path);
        const auto it = named.find(key);
        if (it != named.end())
            *it = true;
        // The batch folder's listing answers for its set files; only paths elsewhere are asked.
        else if ((key.startsWith(batchKey) && key.endsWith(QLatin1String(".set")) &&
                  !QStringView(key).mid(batchKey.size()).contains(QLatin1Char('\\'))) ||
                 !Fs::fileExists(path, &reads))
            missing.add(entry);
    };
    const QString queuePath = batchFolder + QStringLiteral("batch.que");
    if (Fs::fileExists(queuePath, &reads)) {
        // Lines may end with CR LF, CR or LF, and may be split between two chunks.
        QByteArray partial;
        const auto keep = [&](QByteArrayView piece) {
            const qsizetype room = std::max<qsizetype>(0, maxKeptLine + 1 - partial.size());
            partial.append(piece.first(std::min(room, piece.size())));
            dropped += piece.size() - std::min(room, piece.size());
        };
        bool atStart = true;
        bool afterCr = false;
        bool truncated = false;
        const Fs::ReadStatus status = Fs::readHeadInChunks(
            queuePath, std::numeric_limits<qint64>::max(), &truncated,
            [&](QByteArrayView chunk) {
                if (atStart) {
                    atStart = false;
                    if (chunk.startsWith("\xEF\xBB\xBF"))
                        chunk = chunk.sliced(3);
                }
                qsizetype from = 0;
                for (qsizetype i = 0; i < chunk.size(); ++i) {
                    const char c = chunk[i];
                    if (c != '\r' && c != '\n')
                        continue;
                    // The LF of a CR LF split between two chunks ends no second line.
                    if (!(c == '\n' && afterCr && i == 0 && partial.isEmpty() && dropped == 0)) {
                        keep(chunk.sliced(from, i - from));
                        take(partial);
                        partial.clear();
                    }
                    if (c == '\r' && i + 1 < chunk.size() && chunk[i + 1] == '\n')
                        ++i;
                    from = i + 1;
                }
                afterCr = !chunk.isEmpty() && chunk.back() == '\r';
                keep(chunk.sliced(from));
            },
            &reads);
        if (status != Fs::ReadStatus::Ok) {
            err << "batch.que ist nicht lesbar\n";
            return false;
        }
        take(partial);
    }
    out << "batch.que: " << Counted::of(entries.count, "Eintrag", "Einträge") << '\n';
    entries.print(out);
    QStringList unnamed;
    for (const QString &name : sets)
        if (!named.value(DriveMap::lowerKey(batchFolder + name)))
            unnamed << batchFolder + name;
    out << "Set-Dateien ohne Eintrag in batch.que: " << unnamed.size() << '\n';
    for (const QString &u : unnamed)
        out << "  " << u << setFileState(u) << '\n';
    out << "Einträge ohne Set-Datei: " << missing.count << '\n';
    missing.print(out);
    return true;
}

} // namespace CommandLine
