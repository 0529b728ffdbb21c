#include "SetFileWriter.h"

#include <QElapsedTimer>

#include <algorithm>

SetFileWriter::SetFileWriter(Fs::FolderFiles &folder, const Background::Stop *stop) : m_folder(folder), m_stop(stop)
{
}

void SetFileWriter::add(const QString &name, QByteArray bytes)
{
    m_batch.push_back({m_folder.claim(name), std::move(bytes)});
}

SetFileWriter::Outcomes SetFileWriter::writeAll(const Fs::FolderFiles &folder, const std::vector<Pending> &files,
                                                size_t from, size_t to, const Background::Stop *stop)
{
    Outcomes out;
    out.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
        if (Background::stopped(stop))
            out.emplace_back(std::nullopt);
        else
            out.emplace_back(folder.writeClaimed(files[i].claim, files[i].bytes));
    }
    return out;
}

void SetFileWriter::write(const std::function<void(std::optional<Fs::Created>)> &ended)
{
    if (m_batch.empty())
        return;
    QElapsedTimer took;
    took.start();
    const size_t n = m_batch.size();
    const size_t half = n / 2;
    // The batch stays where it is until both sides have ended: the worker reads its half in
    // place, and this thread waits for it before anything is moved.
    Background::Task<Outcomes> theirs;
    if (half > 0)
        theirs = Background::run([&folder = std::as_const(m_folder), &files = std::as_const(m_batch), half,
                                  stop = m_stop] { return writeAll(folder, files, 0, half, stop); });
    const Outcomes mine = writeAll(m_folder, m_batch, half, n, m_stop);
    const Outcomes first = theirs.isValid() ? theirs.take() : Outcomes();
    for (size_t i = 0; i < n; ++i) {
        const std::optional<Fs::Created> &outcome = i < half ? first[i] : mine[i - half];
        if (!outcome || *outcome == Fs::Created::Failed)
            m_folder.release(m_batch[i].claim);
        ended(outcome);
    }
    m_batch.clear();
    // About 20 ms of writing a batch: few hand-overs on a fast disk, a prompt progress on a slow one.
    const qint64 perFileNs = std::max<qint64>(1, took.nsecsElapsed() * 2 / qint64(n));
    m_batchSize = int(std::clamp<qint64>(20'000'000 / perFileNs, maxInWork, 512));
}
