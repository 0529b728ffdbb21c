#include "Inbox.h"

#include "AtomicWriter.h"
#include "DriveMap.h"
#include "HostAccess.h"
#include "QueueLock.h"
#include "QueueReplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>

// The taking step and a crash. The step, under the queue's lock: the runs' lines are copied
// behind the queue into its temporary copy; once that copy is on the disk, a journal naming the
// run files is written, and then the copy replaces the queue; then the run files go, and then the
// journal. Whoever takes the lock next and finds a journal (a crash) knows from the copy which
// half it is in: is the copy still there, the replace did not happen and the journal is
// forgotten (the run files are taken again later); is it gone, the replace happened and the run
// files named go. Every writer of the queue looks before it touches the copy.

namespace
{

const char *const inboxFolder = "eingang";
const char *const runSuffix = ".auf";
const char *const journalName = "uebernahme.journal";
// The queue's temporary copy, as every writer that holds the lock names it.
const char *const queueCopy = "batch.que.zerbalo-neu";

QString inboxOf(const QString &hostFolder)
{
    return hostFolder + QLatin1Char('/') + QLatin1String(inboxFolder);
}

QStringList runFiles(const QString &inbox)
{
    // Oldest first: the names begin with the moment.
    return QDir(inbox).entryList({QStringLiteral("*") + QLatin1String(runSuffix)}, QDir::Files, QDir::Name);
}

// The machine's name as far as it can stand in a file name.
QString machinePart()
{
    QString name;
    for (const QChar c : QSysInfo::machineHostName())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += c;
        else if (c == QLatin1Char('-'))
            name += c;
    return name.isEmpty() ? QStringLiteral("rechner") : name.left(40);
}

qint64 countLines(const QByteArray &bytes)
{
    qint64 n = 0;
    for (const QByteArray &l : bytes.split('\n'))
        n += !l.trimmed().isEmpty();
    return n;
}

bool writeJournal(const QString &inbox, const QStringList &names)
{
    QByteArray text;
    for (const QString &n : names)
        text += QFile::encodeName(n) + "\r\n";
    AtomicWriter writer(inbox + QLatin1Char('/') + QLatin1String(journalName));
    return writer.isOpen() && writer.write(text.constData(), text.size()) && writer.commit({});
}

} // namespace

namespace QueueReplace
{

void finishInterruptedTake(const QString &hostFolder)
{
    const QString inbox = inboxOf(hostFolder);
    const QString journal = inbox + QLatin1Char('/') + QLatin1String(journalName);
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray names = f.readAll();
    f.close();
    if (!QFileInfo::exists(hostFolder + QLatin1Char('/') + QLatin1String(queueCopy))) {
        // The replace happened: what the journal names is in the queue.
        for (const QByteArray &n : names.split('\n'))
            if (!n.trimmed().isEmpty())
                QFile::remove(inbox + QLatin1Char('/') + QFile::decodeName(n.trimmed()));
    }
    QFile::remove(journal);
}

} // namespace QueueReplace

namespace Fs
{

InboxPut putInInbox(const QString &batchFolder, const QByteArray &lines, const QDateTime &now)
{
    const QString host = DriveMap::toHost(batchFolder);
    if (host.isEmpty() || !QFileInfo(host).isDir())
        return InboxPut::FolderMissing;
    const QString inbox = inboxOf(host);
    if (!QFileInfo(inbox).isDir() && !QDir().mkdir(inbox) && !QFileInfo(inbox).isDir())
        return InboxPut::WriteFailed;
    // As before a queue is replaced: the set files the lines name are on the disk first.
    if (!HostAccess::syncFileSystemOf(host))
        return InboxPut::WriteFailed;
    const QString name = now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QLatin1Char('_') +
                         machinePart() + QLatin1Char('_') +
                         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_') +
                         QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 16) +
                         QLatin1String(runSuffix);
    const QString pathText = batchFolder + QLatin1String(inboxFolder) + QLatin1Char('\\') + name;
    // Written whole under a temporary name and renamed in: the taking step never sees half a run.
    AtomicWriter writer(inbox + QLatin1Char('/') + name);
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
    const QString inbox = inboxOf(host);
    for (const QString &name : runFiles(inbox)) {
        QFile f(inbox + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ++s.runs;
        s.lines += countLines(f.readAll());
        const QDateTime put = QFileInfo(f).lastModified();
        if (!s.oldest.isValid() || put < s.oldest)
            s.oldest = put;
    }
    return s;
}

bool inboxWaits(const QString &batchFolder)
{
    const QString host = DriveMap::toHost(batchFolder);
    return !host.isEmpty() && !runFiles(inboxOf(host)).isEmpty();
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
    const QString inbox = inboxOf(QFileInfo(host).absolutePath());
    if (runFiles(inbox).isEmpty())
        return t; // nothing waits: the queue's lock is not even asked for
    const QueueLock lock(host + QStringLiteral(".lock"), lockWaitMs);
    if (const std::optional<AppendStatus> refused = QueueReplace::takeLock(lock, host)) {
        t.status = *refused;
        return t;
    }
    QByteArray lines;
    QStringList taken;
    for (const QString &name : runFiles(inbox)) {
        QFile f(inbox + QLatin1Char('/') + name);
        if (HostAccess::faulty(Op::Read, batchFolder + QLatin1String(inboxFolder) + QLatin1Char('\\') + name) ||
            !f.open(QIODevice::ReadOnly)) {
            ++t.unreadable;
            continue;
        }
        QByteArray bytes = f.readAll();
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
        lines += bytes;
        t.lines += countLines(bytes);
        taken << name;
    }
    if (taken.isEmpty())
        return t;
    const QString journal = inbox + QLatin1Char('/') + QLatin1String(journalName);
    QueueReplace::RenameHooks hooks;
    bool refused = false;
    hooks.before = [&] {
        refused = stillMay && !stillMay();
        return !refused && writeJournal(inbox, taken);
    };
    hooks.failed = [&] { QFile::remove(journal); };
    const AppendResult r = QueueReplace::appendHeld(path, host, lines, {}, hooks);
    t.status = refused ? AppendStatus::Refused : r.status;
    if (r.status != AppendStatus::Saved) {
        t.lines = 0;
        return t;
    }
    for (const QString &name : taken)
        QFile::remove(inbox + QLatin1Char('/') + name);
    QFile::remove(journal);
    t.runs = int(taken.size());
    return t;
}

} // namespace Fs
