#include "Inbox.h"

#include "AtomicWriter.h"
#include "DriveMap.h"
#include "HostAccess.h"
#include "InboxFolder.h"
#include "QueueLock.h"
#include "QueueReplace.h"
#include "RunLines.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>

#include <algorithm>

// The taking step and a crash. The step, under the queue's lock: the runs' lines are copied
// behind the queue into its temporary copy; once that copy is on the disk, a journal is written
// that names the run files and what the replaced queue must end with (the length and digest of
// the lines appended); then the copy replaces the queue; then the run files go, and then the
// journal. Whoever takes the lock next and finds a journal (a crash) asks the queue itself:
// does it end with those lines, the replace happened and the run files named go; otherwise the
// journal is forgotten and the runs are taken again later. The journal lies in a shared folder:
// only bare run-file names in it are ever removed, and only from the inbox.

namespace
{

const char *const journalHeader = "zerbalo-uebernahme 2";
constexpr qsizetype maxJournal = 4 * 1024 * 1024;

// The machine's name as far as it can stand in a file name.
QString machinePart()
{
    QString name;
    for (const QChar c : QSysInfo::machineHostName())
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-'))
            name += c;
    return name.isEmpty() ? QStringLiteral("rechner") : name.left(40);
}

// Streams one run file through its check, handing each piece to `piece` where given.
QString readRun(const InboxFolder &inbox, const QString &name, RunLines &check,
                const std::function<bool(QByteArrayView)> &piece = {})
{
    QFile f;
    const QString why = inbox.open(name, f);
    if (!why.isEmpty())
        return why;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (qint64 n; (n = f.read(chunk.data(), chunk.size())) != 0;) {
        if (n < 0)
            return QStringLiteral("nicht lesbar");
        const QByteArrayView v(chunk.constData(), n);
        if (!check.feed(v))
            return check.why();
        if (piece && !piece(v))
            return QStringLiteral("nicht kopiert");
    }
    return check.finish() ? QString() : check.why();
}

// The digests of the queue's lines, for runs to be confirmed: 16 bytes a line, whatever its
// length.
QSet<QByteArray> linesOf(const QString &host)
{
    QSet<QByteArray> lines;
    QFile f(host);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    QCryptographicHash line(QCryptographicHash::Md5);
    bool empty = true;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (qint64 n; (n = f.read(chunk.data(), chunk.size())) > 0;)
        for (qint64 i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == '\r' || c == '\n') {
                if (!empty)
                    lines.insert(line.result());
                line.reset();
                empty = true;
            } else {
                line.addData(QByteArrayView(&chunk.constData()[i], 1));
                empty = false;
            }
        }
    if (!empty)
        lines.insert(line.result());
    return lines;
}

// Hands on the whole lines of a run that the queue does not hold yet; pieces of one line are
// kept until its end (a run's line is at most RunLines::maxLine long).
class MissingLines
{
public:
    MissingLines(const QSet<QByteArray> &queued, std::function<bool(QByteArrayView)> write)
        : m_queued(queued), m_write(std::move(write))
    {
    }
    bool feed(QByteArrayView piece)
    {
        for (const char c : piece) {
            m_line += c;
            if (c != '\n')
                continue;
            const QByteArray text = m_line.endsWith("\r\n") ? m_line.chopped(2) : m_line.chopped(1);
            const bool known = m_queued.contains(QCryptographicHash::hash(text, QCryptographicHash::Md5));
            if (!known && !m_write(m_line))
                return false;
            m_lines += !known;
            m_line.clear();
        }
        return true;
    }
    qint64 written() const { return m_lines; }

private:
    const QSet<QByteArray> &m_queued;
    std::function<bool(QByteArrayView)> m_write;
    QByteArray m_line;
    qint64 m_lines = 0;
};

bool writeJournal(const InboxFolder &inbox, const QStringList &names, qint64 tailSize, const QByteArray &digest)
{
    QByteArray text = QByteArray(journalHeader) + "\r\nende " + QByteArray::number(tailSize) + ' ' + digest.toHex() + "\r\n";
    for (const QString &n : names)
        text += n.toLatin1() + "\r\n";
    AtomicWriter writer(inbox.host() + QLatin1Char('/') + InboxFolder::journal());
    return writer.isOpen() && writer.write(text.constData(), text.size()) && writer.commit({});
}

// The next arrival number: one above every run that waits. Taken under the inbox's lock, so
// two writers never take one number, and a later run always gets a higher one than every run
// still waiting.
qint64 nextArrival(const InboxFolder &inbox)
{
    qint64 highest = 0;
    for (const QString &n : inbox.runs())
        highest = std::max(highest, InboxFolder::arrivalOf(n));
    return highest + 1;
}

} // namespace

namespace QueueReplace
{

void finishInterruptedTake(const QString &host)
{
    const InboxFolder inbox(QFileInfo(host).absolutePath(), false);
    QFile f;
    if (!inbox.open(InboxFolder::journal(), f).isEmpty())
        return;
    const QList<QByteArray> lines = f.read(maxJournal).split('\n');
    f.close();
    const QList<QByteArray> end = lines.value(1).trimmed().split(' ');
    bool sized = false;
    const qint64 tailSize = end.value(1).toLongLong(&sized);
    // A journal of another form, or one someone made up, removes nothing.
    const bool valid = lines.value(0).trimmed() == journalHeader && end.size() == 3 && end[0] == "ende" && sized &&
                       tailSize > 0;
    if (valid && QueueReplace::digestOfEnd(host, tailSize).toHex() == end[2]) {
        // The replace happened: the runs named are in the queue.
        for (qsizetype i = 2; i < lines.size(); ++i) {
            const QString name = QString::fromLatin1(lines[i].trimmed());
            if (InboxFolder::isRunName(name))
                inbox.remove(name);
        }
    }
    inbox.remove(InboxFolder::journal());
}

} // namespace QueueReplace

namespace Fs
{

InboxPut putInInbox(const QString &batchFolder, const QByteArray &lines, const QDateTime &now, bool toConfirm)
{
    const QString host = DriveMap::toHost(batchFolder);
    if (host.isEmpty() || !QFileInfo(host).isDir())
        return InboxPut::FolderMissing;
    const InboxFolder inbox(host, true);
    if (inbox.state() == InboxFolder::State::Link || inbox.state() == InboxFolder::State::NotFolder)
        return InboxPut::NotAFolder;
    if (inbox.state() != InboxFolder::State::Ok)
        return InboxPut::WriteFailed;
    inbox.removeLeftovers(now);
    // As before a queue is replaced: the set files the lines name are on the disk first.
    if (!HostAccess::syncFileSystemOf(host))
        return InboxPut::WriteFailed;
    const QueueLock lock(inbox.host() + QStringLiteral("/eingang.lock"), 10000);
    if (lock.status() != QueueLock::Status::Held)
        return InboxPut::WriteFailed;
    const QString name = QStringLiteral("%1").arg(nextArrival(inbox), 16, 10, QLatin1Char('0')) + QLatin1Char('_') +
                         now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QLatin1Char('_') +
                         machinePart() + QLatin1Char('_') +
                         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_') +
                         QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 16) +
                         (toConfirm ? QStringLiteral("_pruefen.auf") : QStringLiteral(".auf"));
    const QString pathText = batchFolder + QStringLiteral("eingang\\") + name;
    // Written whole under a temporary name and renamed in: the taking step never sees half a run.
    AtomicWriter writer(inbox.host() + QLatin1Char('/') + name);
    if (!writer.isOpen() || !writer.write(lines.constData(), lines.size()) ||
        !writer.commit([&] { return !HostAccess::faulty(Op::Write, pathText); }))
        return InboxPut::WriteFailed;
    return InboxPut::Put;
}

InboxState inboxState(const QString &batchFolder)
{
    InboxState s;
    const QString host = DriveMap::toHost(batchFolder);
    if (host.isEmpty())
        return s;
    const InboxFolder inbox(host, false);
    s.problem = inbox.problem();
    for (const QString &name : inbox.runs()) {
        RunLines check;
        const QString why = readRun(inbox, name, check);
        if (!why.isEmpty()) {
            s.refused << name + QStringLiteral(": ") + why;
            continue;
        }
        ++s.runs;
        s.lines += check.lines();
        const QDateTime put = QFileInfo(inbox.host() + QLatin1Char('/') + name).lastModified();
        if (!s.oldest.isValid() || put < s.oldest)
            s.oldest = put;
    }
    return s;
}

bool inboxWaits(const QString &batchFolder)
{
    const QString host = DriveMap::toHost(batchFolder);
    return !host.isEmpty() && !InboxFolder(host, false).runs().isEmpty();
}

Taken takeInbox(const QString &batchFolder, int lockWaitMs, const std::function<bool()> &stillMay)
{
    Taken t;
    const QString path = batchFolder + QStringLiteral("batch.que");
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty() || !QFileInfo(QFileInfo(host).absolutePath()).isDir()) {
        t.status = AppendStatus::WriteFailed;
        return t;
    }
    const InboxFolder inbox(QFileInfo(host).absolutePath(), false);
    t.problem = inbox.problem();
    inbox.removeLeftovers(QDateTime::currentDateTime());
    if (inbox.runs().isEmpty())
        return t; // nothing waits: the queue's lock is not even asked for
    const QueueLock lock(host + QStringLiteral(".lock"), lockWaitMs);
    if (const std::optional<AppendStatus> refused = QueueReplace::takeLock(lock, host)) {
        t.status = *refused;
        return t;
    }
    // First each run is checked whole, so that one that is no run is named and left alone
    // rather than found half-way through the copy.
    QStringList taken;
    for (const QString &name : inbox.runs()) {
        RunLines check;
        const QString pathText = batchFolder + QStringLiteral("eingang\\") + name;
        const QString why = HostAccess::faulty(Op::Read, pathText) ? QStringLiteral("nicht lesbar")
                                                                   : readRun(inbox, name, check);
        if (why.isEmpty())
            taken << name;
        else {
            ++t.unreadable;
            t.refused << name + QStringLiteral(": ") + why;
        }
    }
    if (taken.isEmpty())
        return t;
    qint64 tailSize = 0;
    QCryptographicHash digest(QCryptographicHash::Md5);
    const bool confirming = std::any_of(taken.begin(), taken.end(), InboxFolder::isToConfirm);
    const QueueReplace::TailSource tail = [&](const std::function<bool(QByteArrayView)> &write) {
        tailSize = 0;
        t.lines = 0;
        digest.reset();
        const auto append = [&](QByteArrayView piece) {
            tailSize += piece.size();
            digest.addData(piece);
            return write(piece);
        };
        // Asked again for each copy: the queue may have changed since the last.
        const QSet<QByteArray> queued = confirming ? linesOf(host) : QSet<QByteArray>();
        for (const QString &name : taken) {
            RunLines check;
            MissingLines missing(queued, append);
            const bool confirm = InboxFolder::isToConfirm(name);
            // A run that changed since it was checked stops the step: nothing is replaced.
            if (!readRun(inbox, name, check, [&](QByteArrayView piece) {
                     return confirm ? missing.feed(piece) : append(piece);
                 }).isEmpty())
                return false;
            t.lines += confirm ? missing.written() : check.lines();
        }
        return true;
    };
    QueueReplace::RenameHooks hooks;
    bool refused = false;
    hooks.before = [&] {
        refused = stillMay && !stillMay();
        return !refused && writeJournal(inbox, taken, tailSize, digest.result());
    };
    hooks.failed = [&] { inbox.remove(InboxFolder::journal()); };
    const AppendResult r = QueueReplace::appendHeld(path, host, tail, {}, hooks);
    t.status = refused ? AppendStatus::Refused : r.status;
    if (r.status != AppendStatus::Saved && r.status != AppendStatus::SavedUnsynced) {
        t.lines = 0;
        return t;
    }
    // The last look: a Topas that began during the replace may have read the queue before it.
    // Its runs then stay, to be confirmed in the queue by the next taking step.
    t.topasAppeared = stillMay && !stillMay();
    for (const QString &name : taken)
        if (t.topasAppeared)
            inbox.rename(name, InboxFolder::toConfirm(name));
        else
            inbox.remove(name);
    inbox.remove(InboxFolder::journal());
    t.runs = int(taken.size());
    return t;
}

} // namespace Fs
