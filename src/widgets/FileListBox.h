#pragma once

#include "files/FileSystem.h"

#include <QListView>
#include <QStringList>

#include <vector>

class QStringListModel;

// A list of the files of one folder that match a pattern, with the operations the windows use:
// Path, Pattern, List, ListCount, Selected, FileName, Refresh and MouseUp.
class FolderReads;

class FileListBox : public QListView
{
    Q_OBJECT
public:
    enum class Mode { Extended, Single };
    explicit FileListBox(Mode mode, QWidget *parent = nullptr);

    // Switches to a folder; a folder that does not exist is refused (false) and the box stays.
    // With `reads`, a listing the run started ahead is taken, and the folder's names stay known
    // to the run.
    bool setPath(const QString &folder, FolderReads *reads = nullptr);
    // The folder shown, without a trailing "\" except for a drive root such as "d:\".
    QString path() const { return m_path; }
    // One or more patterns separated by ";"; re-reads the folder.
    void setPattern(const QString &pattern);
    // Both at once, reading the folder once; the pattern is taken even where the folder is refused.
    bool setPathAndPattern(const QString &folder, const QString &pattern);
    QString pattern() const { return m_pattern; }
    void setShowHidden(bool show) { m_showHidden = show; }
    // Starts reading `folder` on the worker thread for the setPath(folder, &reads) that follows.
    void readAhead(const QString &folder, FolderReads &reads) const;

    QString list(int i) const;
    int listCount() const { return int(m_names.size()); }
    const QStringList &entries() const { return m_names; }
    // The entries in the host file system's bytes (empty where it has none of its own).
    const Fs::HostNames &hostNames() const { return m_hostNames; }
    // Full path of entry i: the folder, "\" and the name.
    QString fullPath(int i) const;

    bool selected(int i) const;
    void setSelected(int i, bool on);
    // Adds these entries to the selection in one step.
    void selectEntries(const std::vector<int> &indices);
    void selectEverything();
    // One flag per entry, read in one pass.
    std::vector<bool> selectionFlags() const;
    int selectedCount() const;

    // The entry last clicked.
    QString fileName() const;

    // Re-reads the folder; afterwards no entry is selected.
    void refresh(FolderReads *reads = nullptr);

signals:
    void mouseUp(Qt::MouseButton button, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringListModel *m_model;
    QStringList m_names;
    Fs::HostNames m_hostNames;
    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    bool m_showHidden = false;
    // What the current entries were read from, so that a refresh of an unchanged folder
    // need not read it again.
    QString m_listedFrom;
    qint64 m_listedStamp = -1;
};
