/*
 * Shows the names of one folder's files that match a pattern, with selection helpers that work by
 * row. setPath, setPattern and setPathAndPattern set the folder text and call refresh, which lists
 * the folder through Fs::listFiles unless it can keep the current list: the run's FolderReads
 * already listed the same path, pattern and hidden flag, or the folder's stamp is unchanged and
 * old enough. A kept list still loses its selection. Right presses are swallowed, and every
 * release is reported through mouseUp.
 */
#include "FileListBox.h"

#include "files/FolderReads.h"

#include "files/DriveMap.h"
#include "files/FileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QMouseEvent>
#include <QStringListModel>

FileListBox::FileListBox(Mode mode, QWidget *parent) : QListView(parent), m_model(new QStringListModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(mode == Mode::Extended ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    m_path = Fs::listFolderText(DriveMap::fromHost(QDir::currentPath()));
}

bool FileListBox::setPath(const QString &folder, FolderReads *reads)
{
    if (!Fs::folderExists(folder, reads))
        return false;
    m_path = Fs::listFolderText(folder);
    refresh(reads);
    return true;
}

void FileListBox::readAhead(const QString &folder, FolderReads &reads) const
{
    Fs::listFilesAhead(Fs::listFolderText(folder), m_pattern, m_showHidden, reads);
}

void FileListBox::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    refresh();
}

bool FileListBox::setPathAndPattern(const QString &folder, const QString &pattern)
{
    // Checked without reads, since the refresh below is called without them too.
    const bool exists = Fs::folderExists(folder);
    // A missing folder keeps the old path, but the new pattern is still taken and the old folder
    // re-read.
    if (exists)
        m_path = Fs::listFolderText(folder);
    m_pattern = pattern;
    refresh();
    return exists;
}

QString FileListBox::list(int i) const
{
    return i >= 0 && i < m_names.size() ? m_names[i] : QString();
}

QString FileListBox::fullPath(int i) const
{
    const QString sep = m_path.endsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("\\");
    return m_path + sep + list(i);
}

bool FileListBox::selected(int i) const
{
    return selectionModel()->isRowSelected(i, QModelIndex());
}

void FileListBox::setSelected(int i, bool on)
{
    if (i < 0 || i >= m_names.size())
        return;
    // The selection model does not enforce the view's mode, so a plain Select would add a second
    // row here.
    if (selectionMode() == QAbstractItemView::SingleSelection && on)
        selectionModel()->select(m_model->index(i), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->select(m_model->index(i),
                                 on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void FileListBox::selectEntries(const std::vector<int> &indices)
{
    QItemSelection sel;
    size_t k = 0;
    // Example with 6 entries and indices 2,3,4,7: the range 2–4 is selected; 7 is capped to last
    // 5, which is below first, so it is dropped.
    while (k < indices.size()) {
        // Runs of neighbouring entries become one range.
        const int first = indices[k];
        int last = first;
        while (k + 1 < indices.size() && indices[k + 1] == last + 1)
            last = indices[++k];
        ++k;
        // Numbers beyond the end select nothing; the ones before it still count.
        last = std::min(last, int(m_names.size()) - 1);
        if (first >= 0 && first <= last)
            sel.select(m_model->index(first), m_model->index(last));
    }
    if (!sel.isEmpty())
        selectionModel()->select(sel, QItemSelectionModel::Select);
}

void FileListBox::selectEverything()
{
    if (m_names.isEmpty())
        return;
    selectionModel()->select(QItemSelection(m_model->index(0), m_model->index(int(m_names.size()) - 1)),
                             QItemSelectionModel::Select);
}

std::vector<bool> FileListBox::selectionFlags() const
{
    std::vector<bool> flags(m_names.size(), false);
    for (const QItemSelectionRange &r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            if (row >= 0 && row < int(flags.size()))
                flags[row] = true;
    return flags;
}

int FileListBox::selectedCount() const
{
    int n = 0;
    for (bool b : selectionFlags())
        n += b;
    return n;
}

QString FileListBox::fileName() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? list(current.row()) : QString();
}

void FileListBox::refresh(FolderReads *reads)
{
    const QString from =
        m_path + QLatin1Char('|') + m_pattern + QLatin1Char('|') + QChar(m_showHidden ? '1' : '0');
    // Listed already in this run (the window's start and its first filter are one run), where
    // nothing else changes the folders.
    if (reads && from == m_listedFrom && reads->wasListed(from)) {
        selectionModel()->clearSelection();
        return;
    }
    const qint64 stamp = Fs::folderStamp(m_path, reads);
    // A folder whose names have not changed lists the same. Coarse time stamps (two seconds on
    // some file systems) could hide a change made just now, so a recent stamp always re-reads.
    const qint64 settled = (QDateTime::currentMSecsSinceEpoch() - 3000) * 1000000;
    // A stamp of -1 never counts as unchanged.
    if (from == m_listedFrom && stamp != -1 && stamp == m_listedStamp && stamp < settled) {
        selectionModel()->clearSelection();
        return;
    }
    m_names = Fs::listFiles(m_path, m_pattern, m_showHidden, &m_hostNames, reads);
    m_model->setStringList(m_names);
    // Noted so that a later refresh in the same run with the same key skips the read.
    if (reads)
        reads->noteListed(from);
    m_listedFrom = from;
    m_listedStamp = stamp;
}

void FileListBox::mousePressEvent(QMouseEvent *event)
{
    // The right button opens a menu for the entries already chosen; it must not choose anew.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void FileListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    // Sent after the base handling, so the current entry already reflects the click; right
    // releases come too, though their press was swallowed.
    emit mouseUp(event->button(), event->position().toPoint());
}
