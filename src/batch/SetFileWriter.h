#pragma once

#include "files/Background.h"
#include "files/FolderFiles.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Writes a run's set files into one folder, two at a time: the files handed over are written in
// batches, each half by a worker thread, side by side, while the run chooses the names of the
// next batch. Both ask the stop before every file, so a stop leaves at most the two files in work
// to finish; those not yet begun are not written. A batch holds about 20 ms of writing: on a slow
// share that is one file a side, so the run's progress keeps pace with the disk.
class SetFileWriter
{
public:
    SetFileWriter(Fs::FolderFiles &folder, const Background::Stop *stop);

    // Hands a file over, to be written with the batch. Its name counts as taken from now on.
    void add(const QString &name, QByteArray bytes);
    // Whether the batch is large enough to be written now.
    bool batchFull() const { return int(m_batch.size()) >= m_batchSize; }
    // Says what became of the batch before (waiting for it), then starts writing this batch,
    // which the next write or finish says. For each file, in the order handed over: nothing for
    // one the stop came before.
    using Ended = std::function<void(std::optional<Fs::Created>)>;
    void write(const Ended &ended);
    // Waits for what is still in work and says what became of it.
    void finish(const Ended &ended);
    ~SetFileWriter();

    // The most files a stop can find in work: one a side.
    static constexpr int maxInWork = 2;

private:
    struct Pending {
        Fs::FolderFiles::Claim claim;
        QByteArray bytes;
    };
    using Outcomes = std::vector<std::optional<Fs::Created>>;
    Fs::FolderFiles &m_folder;
    const Background::Stop *m_stop;
    std::vector<Pending> m_batch;
    int m_batchSize = maxInWork;
    // The batch in work, its halves written by two workers.
    struct InWork {
        std::vector<Pending> files;
        size_t half = 0;
        Background::Task<Outcomes> first, second;
        QElapsedTimer took;
    };
    std::unique_ptr<InWork> m_inWork;
};
