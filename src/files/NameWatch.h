#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;

// Watches for one name in a host folder: says when a file of that name (in any letter case)
// appears there, leaves it, or is replaced by a rename. Changes inside the file are not its
// business; watch the file itself for them.
// On Linux it asks the kernel for the folder's name events alone: a watch that also asked for
// events of the files inside makes the kernel mark every name of the folder it holds in memory
// (tens of milliseconds in a batch folder of many set files) and report every write to them.
// Elsewhere it watches the folder as a whole and also speaks up for other changes in it.
class NameWatch : public QObject
{
    Q_OBJECT
public:
    explicit NameWatch(QObject *parent = nullptr);
    ~NameWatch() override;

    // Watches `name` in `hostFolder` instead of what was watched before; an empty folder stops
    // watching. False when the folder cannot be watched.
    bool watch(const QString &hostFolder, const QString &name);
    QString folder() const { return m_folder; }

signals:
    // Also sent when the kernel lost track (too many events at once) or the folder went away.
    void changed();

private:
    QString m_folder;
    QString m_name;
#ifdef Q_OS_LINUX
    int m_fd = -1;
    int m_watch = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_asciiName; // the name's bytes where it is plain ASCII
    void readEvents();
    bool isWatchedName(const char *raw) const;
#else
    QFileSystemWatcher *m_watcher = nullptr;
#endif
};
