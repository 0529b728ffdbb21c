#include "SaveRun.h"

#include "SetFileWriter.h"
#include "SetNames.h"
#include "files/FolderReads.h"
#include "seams/Clock.h"

SaveRun::SaveRun(const Input &in, const QLocale &locale, FolderReads &reads)
    : m_in(in), m_locale(locale), m_reads(reads), m_pictures(in.picturesFolder, &reads), m_sets(in.batchFolder, &reads)
{
}

SaveRun::~SaveRun() = default;

SaveRun::Result SaveRun::run(const Input &in, const QLocale &locale, const std::function<void(int)> &progress)
{
    // The batch and pictures folders are resolved and read once for the whole run, on its thread.
    FolderReads ownReads(in.stop);
    SaveRun run(in, locale, in.reads ? *in.reads : ownReads);
    Result &r = run.m_result;
    const int n = int(in.entries.size());
    int shown = -1;
    if (n > 0 && progress) {
        shown = SetNames::progressPercent(0, n);
        progress(shown);
    }
    run.listFolders();
    for (int i = 0; i < n; ++i) {
        if (in.isSelected(i)) {
            if (run.stopped())
                break;
            if (std::optional<Written> w = run.chooseNames(in.entries[i]))
                run.writeFile(std::move(*w));
        }
        const int p = SetNames::progressPercent(i, n);
        if (p != shown && progress) {
            shown = p;
            progress(p);
        }
    }
    run.collectWritten(true);
    // A stop while the last files were written still cancels: nothing is queued.
    r.cancelled = !in.dryRun && run.stopped();
    return std::move(r);
}

void SaveRun::listFolders()
{
    m_result.batchFolderMissing = !Fs::folderExists(m_in.batchFolder, &m_reads);
    m_result.batchFolderId = m_sets.id();
    if (!m_in.dryRun && !m_result.batchFolderMissing)
        m_writer = std::make_unique<SetFileWriter>(m_sets, m_in.stop);
    // The pictures folder is read beside the batch folder, which the first name asks for.
    m_pictures.readAhead();
}

std::optional<SaveRun::Written> SaveRun::chooseNames(const QString &entry)
{
    const QString stem = SetNames::modelStem(entry);
    if (!SetNames::isSafeModelName(entry, stem)) {
        m_result.skipped.append(entry);
        return std::nullopt;
    }
    Written w;
    SetFile::Names &names = w.names;
    names.batchFolder = m_in.namedBatchFolder.isEmpty() ? m_in.batchFolder : m_in.namedBatchFolder;
    names.modelFolder = m_in.modelFolder;
    names.picturesFolder = m_in.picturesFolder;
    names.modelStem = stem;
    names.pictureStem = stem;
    // The dated picture name must fit as a name too (with the longest picture extension).
    if (m_pictures.exists(stem + QStringLiteral(".tga")))
        names.pictureStem = SetNames::fittedStem(stem, suffixNow() + QStringLiteral(".jpeg")) + suffixNow();
    names.setStem = freeStem(stem, w.candidate);
    return w;
}

void SaveRun::writeFile(Written w)
{
    if (!m_writer) {
        // A dry run, or a batch folder that is not there: nothing reaches the disk, and the
        // pane still shows what would have been queued.
        if (m_in.dryRun)
            m_planned.insert(w.names.setStem);
        m_result.newLines += queueLineOf(w.names);
        ++m_result.count;
        return;
    }
    m_writer->add(w.names.setStem + QStringLiteral(".set"), bytesOf(w.names));
    m_writing.push_back(std::move(w));
    if (m_writer->batchFull())
        collectWritten(false);
}

void SaveRun::collectWritten(bool last)
{
    if (!m_writer)
        return;
    const auto ended = [this](std::optional<Fs::Created> ended) {
        Written w = std::move(m_writing.front());
        m_writing.pop_front();
        // Not begun when the stop came: neither written nor failed.
        if (!ended)
            return;
        Fs::Created created = *ended;
        if (created == Fs::Created::Exists)
            created = writeUnderAnotherName(w);
        if (created == Fs::Created::Written) {
            m_result.newLines += queueLineOf(w.names);
            ++m_result.count;
            ++m_result.written;
        } else {
            // Topas would stop on a queued set file that is not there.
            m_result.failed.append(w.names.setStem + QStringLiteral(".set"));
        }
    };
    m_writer->write(ended);
    if (last)
        m_writer->finish(ended);
}

Fs::Created SaveRun::writeUnderAnotherName(Written &w)
{
    // Another writer (a second run, the command line) created the name meanwhile: the set file
    // is created under the next free name, never over the other's file, and only a file this
    // run created is queued, once.
    for (int tries = 0; tries < 1000 && !stopped(); ++tries) {
        ++w.candidate;
        w.names.setStem = freeStem(w.names.modelStem, w.candidate);
        const Fs::Created c = m_sets.write(w.names.setStem + QStringLiteral(".set"), bytesOf(w.names));
        if (c != Fs::Created::Exists)
            return c;
    }
    return Fs::Created::Failed;
}

QString SaveRun::freeStem(const QString &stem, int &n)
{
    // The n-th name the set file of a stem may take that this run does not see taken.
    for (;; ++n) {
        const QString candidate = SetNames::candidateStem(stem, n == 0 ? QString() : suffixNow(), n);
        if (!m_sets.exists(candidate + QStringLiteral(".set")) && !m_planned.contains(candidate))
            return candidate;
    }
}

const QString &SaveRun::suffixNow()
{
    const QDateTime now = Clock::instance().now();
    if (now.toSecsSinceEpoch() != m_suffixSecond) {
        m_suffixSecond = now.toSecsSinceEpoch();
        m_suffix = SetNames::dateSuffix(now);
    }
    return m_suffix;
}

QString SaveRun::queueLineOf(const SetFile::Names &names) const
{
    return names.batchFolder + names.setStem + QStringLiteral(".SET\r\n");
}

QByteArray SaveRun::bytesOf(const SetFile::Names &names) const
{
    return SetFile::bytes(names, m_in.options, m_locale, Clock::instance().now());
}
