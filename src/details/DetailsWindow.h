#pragma once

#include "rules/DetailRows.h"

#include <QAbstractTableModel>
#include <QWidget>

class QPushButton;
class QLabel;
class QTreeView;
class QWindow;
class Workspace;

// The rows of the details list in their display order.
class DetailModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(std::vector<DetailRows::Row> rows);
    const DetailRows::Row &rowAt(int displayRow) const { return m_rows[m_order[displayRow]]; }
    QString cellText(int displayRow, int column) const { return m_texts.text(rowAt(displayRow), column); }
    const DetailRows::CellTexts &cellTexts() const { return m_texts; }
    const std::vector<DetailRows::Row> &rows() const { return m_rows; }
    const std::vector<int> &order() const { return m_order; }
    void setOrder(std::vector<int> order);

private:
    std::vector<DetailRows::Row> m_rows;
    std::vector<int> m_order;
    DetailRows::CellTexts m_texts{QLocale()};
};

// "Batch Listenansicht": the models as a sortable table whose selection is exchanged with
// the model list.
class DetailsWindow : public QWidget
{
    Q_OBJECT
public:
    DetailsWindow(Workspace &workspace, QWidget *parent);

    QTreeView *detailsView = nullptr;
    QPushButton *handBackButton = nullptr;
    QLabel *messagePanel = nullptr;
    QLabel *datePanel = nullptr;
    QLabel *timePanel = nullptr;
    DetailModel *model = nullptr;

    void load();
    void fillRows();
    void markSelectedModels();
    void sortByColumn(int position);
    void handBack();

    int sortKey() const { return m_sortKey; }
    bool sorted() const { return m_sorted; }
    bool ascending() const { return m_ascending; }
    // The row texts of one column in display order.
    QStringList columnTexts(int column) const;
    // The program's focus moved from `previous` to `now`: becoming active after another window
    // of this program marks the rows; returning from another application does not.
    void focusMoved(QWindow *previous, QWindow *now);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The close box unloads the window as Esc does: its rows are discarded.
    void closeEvent(QCloseEvent *event) override;

private:
    void resort();
    // The width a column's texts and header need.
    int columnNeeds(int column) const;
    void fitFirstSize();

    Workspace &m_workspace;
    int m_sortKey = 0;
    bool m_sorted = false;
    bool m_ascending = true;
    QWindow *m_lastFocus = nullptr;
};
