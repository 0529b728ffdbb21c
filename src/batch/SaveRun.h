#pragma once

#include "SetFile.h"
#include "core/SharedState.h"
#include "files/Background.h"
#include "files/FileSystem.h"
#include "files/FolderFiles.h"

#include <QLocale>
#include <QSet>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class FolderReads;
class SetFileWriter;

// One run of "Batch-Aufträge speichern": a set file per selected model and the new
// queue lines for batch.que. It works on whichever thread calls run() from start to end,
// reading its folders there too, and stops between two files once its Stop is requested.
class SaveRun
{
public:
    struct Input {
        QString batchFolder;
        // The batch folder as the machine that renders names it, in the set files and the
        // queue lines; empty when that is `batchFolder` (this machine's own).
        QString namedBatchFolder;
        QString picturesFolder;
        QString modelFolder;
        SharedState options;
        QStringList entries;
        std::function<bool(int)> isSelected;
        // Works out every name as the run would, but writes nothing.
        bool dryRun = false;
        // What the caller has read of the folders (and may have started reading ahead); the
        // run reads its own where none is given.
        FolderReads *reads = nullptr;
        // Asked between files; once requested the run ends as cancelled.
        const Background::Stop *stop = nullptr;
    };

    struct Result {
        bool cancelled = false;
        int count = 0;          // models whose queue line was collected
        int written = 0;        // set files written (all of them queued unless the run was cancelled)
        QString newLines;       // the collected queue lines, each ended by CR LF
        QStringList failed;     // set files (names) that could not be written, and are not queued
        QStringList skipped;    // model names that cannot become a set file safely
        bool batchFolderMissing = false;
        // The folder the set files went into; the queue is appended only there.
        Fs::FolderId batchFolderId;
    };

    // progress(percent) is called whenever the progress caption would change, the first time
    // before the first entry, so that a run shows at once that it has started.
    static Result run(const Input &in, const QLocale &locale, const std::function<void(int)> &progress);

    ~SaveRun();

private:
    // A set file handed to the writer, kept until what became of it is known.
    struct Written {
        SetFile::Names names;
        int candidate = 0; // which of the stem's candidate names it has
    };

    SaveRun(const Input &in, const QLocale &locale, FolderReads &reads);
    bool stopped() const { return Background::stopped(m_in.stop); }
    // The run's steps, in their order.
    void listFolders();
    std::optional<Written> chooseNames(const QString &entry);
    void writeFile(Written w);
    // Writes the files handed over and takes in what became of the earlier ones; `last` waits
    // for every file in work.
    void collectWritten(bool last);
    // Where another writer took the name meanwhile.
    Fs::Created writeUnderAnotherName(Written &w);

    QString freeStem(const QString &stem, int &n);
    const QString &suffixNow();
    QString queueLineOf(const SetFile::Names &names) const;
    QByteArray bytesOf(const SetFile::Names &names) const;

    const Input &m_in;
    const QLocale &m_locale;
    FolderReads &m_reads;
    Result m_result;
    Fs::FolderFiles m_pictures;
    Fs::FolderFiles m_sets;
    std::unique_ptr<SetFileWriter> m_writer;
    std::deque<Written> m_writing;
    // Names a dry run would have created by now.
    QSet<QString> m_planned;
    // The suffix names the second: runs ask for it thousands of times within one.
    qint64 m_suffixSecond = -1;
    QString m_suffix;
};
