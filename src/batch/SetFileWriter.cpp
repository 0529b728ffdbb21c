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

SetFileWriter::~SetFileWriter()
{
    // Nothing the worker reads may go before it has ended.
    finish({});
}

void SetFileWriter::finish(const Ended &ended)
{
    if (!m_inWork)
        return;
    std::unique_ptr<InWork> done = std::move(m_inWork);
    const Outcomes first = done->theirs.isValid() ? done->theirs.take() : Outcomes();
    for (size_t i = 0; i < done->files.size(); ++i) {
        const std::optional<Fs::Created> &outcome = i < done->half ? first[i] : done->mine[i - done->half];
        if (!outcome || *outcome == Fs::Created::Failed)
            m_folder.release(done->files[i].claim);
        if (ended)
            ended(outcome);
    }
}

void SetFileWriter::write(const Ended &ended)
{
    finish(ended);
    if (m_batch.empty())
        return;
    QElapsedTimer took;
    took.start();
    auto work = std::make_unique<InWork>();
    work->files = std::move(m_batch);
    m_batch.clear();
    const size_t n = work->files.size();
    work->half = n / 2;
    if (work->half > 0)
        work->theirs = Background::run([&folder = std::as_const(m_folder), files = work->files.data(), half = work->half,
                                        stop = m_stop] {
            Outcomes out;
            out.reserve(half);
            for (size_t i = 0; i < half; ++i)
                out.emplace_back(Background::stopped(stop) ? std::nullopt
                                                           : std::optional(folder.writeClaimed(files[i].claim, files[i].bytes)));
            return out;
        });
    work->mine = writeAll(m_folder, work->files, work->half, n, m_stop);
    m_inWork = std::move(work);
    // About 20 ms of writing a batch: few hand-overs on a fast disk, a prompt progress on a slow
    // one. This thread's half tells how long a file takes.
    const qint64 perFileNs = std::max<qint64>(1, took.nsecsElapsed() / qint64(std::max<size_t>(1, n - n / 2)));
    m_batchSize = int(std::clamp<qint64>(20'000'000 / perFileNs * 2, maxInWork, 512));
}
