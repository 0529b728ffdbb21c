#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

// The inbox folder "eingang\" of a batch folder, as the inbox's writers and its taking step see
// it. The batch folder is shared: whatever is found in it is taken on no trust. The folder is
// used only when it is a folder of its own (not a link that could send run files elsewhere);
// its files are opened without following links, and only names of the run files' own pattern
// are ever opened or removed, so that nothing outside the inbox is touched.
class InboxFolder
{
public:
    enum class State { Ok, Missing, Link, NotFolder, Unusable };

    // The inbox of the batch folder at the host path `batchHost`; made when missing and
    // `create` is set.
    InboxFolder(const QString &batchHost, bool create);
    ~InboxFolder();
    InboxFolder(const InboxFolder &) = delete;
    InboxFolder &operator=(const InboxFolder &) = delete;

    State state() const { return m_state; }
    // Why the inbox cannot be used, in the program's words; empty while it can.
    QString problem() const;
    QString host() const { return m_host; }

    // The run files waiting, in the order they arrived.
    QStringList runs() const;
    // The taking step's journal (see Inbox.cpp).
    static QString journal() { return QStringLiteral("uebernahme.journal"); }

    // Opens a run file or the journal for reading, not through a link and only when it is a plain
    // file; otherwise `file` stays closed and the answer says why.
    QString open(const QString &name, QFile &file) const;
    bool remove(const QString &name) const;
    // Renames a run file within the inbox (to its name to be confirmed).
    bool rename(const QString &from, const QString &to) const;
    // What writers that were killed left (their temporary files), once older than a grace time
    // in which a living writer would have finished.
    void removeLeftovers(const QDateTime &now) const;

    // A run file's name: a bare name of letters, digits, "-" and "_" ending in ".auf".
    static bool isRunName(const QString &name);
    // A run whose lines may be in the queue already (a Topas began while they were put there):
    // the taking step appends only those the queue lacks.
    static bool isToConfirm(const QString &name) { return name.endsWith(QLatin1String("_pruefen.auf")); }
    static QString toConfirm(const QString &name)
    {
        return isToConfirm(name) ? name : name.chopped(4) + QStringLiteral("_pruefen.auf");
    }
    // The arrival number a run file's name begins with; -1 for names of older versions, which
    // began with the moment and came first.
    static qint64 arrivalOf(const QString &name);

private:
    State m_state = State::Missing;
    QString m_host;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#endif
};
