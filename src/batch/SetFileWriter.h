#pragma once

#include "files/Background.h"
#include "files/FolderFiles.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Writes a run's set files into one folder, two at a time: the files handed over are written in
// batches, half of each on a worker thread and half on the run's own thread, side by side. Both
// ask the stop before every file, so a stop leaves at most the two files in work to finish;
// those not yet begun are not written. A batch holds about 20 ms of writing: on a slow share
// that is one file a side, so the run's progress keeps pace with the disk.
class SetFileWriter
{
public:
    SetFileWriter(Fs::FolderFiles &folder, const Background::Stop *stop);

    // Hands a file over, to be written with the batch. Its name counts as taken from now on.
    void add(const QString &name, QByteArray bytes);
    // Whether the batch is large enough to be written now.
    bool batchFull() const { return int(m_batch.size()) >= m_batchSize; }
    // Writes the batch and says for each file, in the order handed over, what became of it:
    // nothing for one the stop came before.
    void write(const std::function<void(std::optional<Fs::Created>)> &ended);

    // The most files a stop can find in work: one a side.
    static constexpr int maxInWork = 2;

private:
    struct Pending {
        Fs::FolderFiles::Claim claim;
        QByteArray bytes;
    };
    using Outcomes = std::vector<std::optional<Fs::Created>>;
    static Outcomes writeAll(const Fs::FolderFiles &folder, const std::vector<Pending> &files, size_t from,
                             size_t to, const Background::Stop *stop);
    Fs::FolderFiles &m_folder;
    const Background::Stop *m_stop;
    std::vector<Pending> m_batch;
    int m_batchSize = maxInWork;
};
