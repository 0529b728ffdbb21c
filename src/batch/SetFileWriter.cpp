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

SetFileWriter::~SetFileWriter()
{
    // Nothing the workers read may go before they have ended.
    finish({});
}

void SetFileWriter::finish(const Ended &ended)
{
    if (!m_inWork)
        return;
    std::unique_ptr<InWork> done = std::move(m_inWork);
    const Outcomes first = done->first.take();
    const Outcomes second = done->second.isValid() ? done->second.take() : Outcomes();
    const size_t n = done->files.size();
    for (size_t i = 0; i < n; ++i) {
        const std::optional<Fs::Created> &outcome = i < done->half ? first[i] : second[i - done->half];
        if (!outcome || *outcome == Fs::Created::Failed)
            m_folder.release(done->files[i].claim);
        if (ended)
            ended(outcome);
    }
    // About 20 ms of writing a batch: few hand-overs on a fast disk, a prompt progress on a slow
    // one.
    const qint64 perFileNs = std::max<qint64>(1, done->took.nsecsElapsed() * 2 / qint64(n));
    m_batchSize = int(std::clamp<qint64>(20'000'000 / perFileNs, maxInWork, 512));
}

void SetFileWriter::write(const Ended &ended)
{
    finish(ended);
    if (m_batch.empty())
        return;
    auto work = std::make_unique<InWork>();
    work->took.start();
    work->files = std::move(m_batch);
    m_batch.clear();
    const size_t n = work->files.size();
    work->half = (n + 1) / 2;
    // Both halves are written by workers, side by side, while this thread chooses the names of
    // the next batch; they read the batch in place, which stays until finish has taken both.
    const auto writeRange = [this, files = work->files.data()](size_t from, size_t to) {
        return [&folder = std::as_const(m_folder), files, from, to, stop = m_stop] {
            Outcomes out;
            out.reserve(to - from);
            for (size_t i = from; i < to; ++i)
                out.emplace_back(Background::stopped(stop) ? std::nullopt
                                                           : std::optional(folder.writeClaimed(files[i].claim, files[i].bytes)));
            return out;
        };
    };
    work->first = Background::run(writeRange(0, work->half));
    if (work->half < n)
        work->second = Background::run(writeRange(work->half, n));
    m_inWork = std::move(work);
}
