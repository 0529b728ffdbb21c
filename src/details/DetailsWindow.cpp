/*
 * Shows the models folder's entries as a sortable table and lets the user pick models to hand back
 * to the workspace. DetailModel holds the rows together with a display order, so sorting only
 * permutes indexes. DetailsWindow fills the model in load and sorts it on header clicks. When the
 * window takes the focus from another window of the program, it selects the rows of the models
 * currently selected in the workspace. The button maps the chosen rows back to model numbers by
 * name, and closing or Esc deletes the window.
 */
#include "DetailsWindow.h"

#include "core/Workspace.h"
#include "seams/Clock.h"
#include "widgets/EscapeCloses.h"
#include "seams/InputProbe.h"
#include "widgets/Twips.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <numeric>

namespace
{
const char *const headers[7] = {"Dateiname", "Größe", "erstellt", "Dateiformat", "geändert", "Nr.", "Len"};

// Fitting a column to its texts lays out up to a thousand of them. Most differ only in their
// digits ("004711", dates, sizes), and where the font gives every digit the same width such
// texts take the same room: each shape is laid out once.
class ShapeMeasuringDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Results are cached per text shape and column. The whole cache is dropped whenever the font
    // differs from the one it was built with.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_measured || option.font != m_font) {
            m_measured = true;
            m_font = option.font;
            m_sizes.clear();
            const QFontMetrics metrics(option.font);
            m_digitsAlike = true;
            // Digits count as alike only if each of 1 to 9 advances exactly as far as 0.
            for (char16_t d = u'1'; d <= u'9'; ++d)
                m_digitsAlike = m_digitsAlike && metrics.horizontalAdvance(QChar(d)) ==
                                                     metrics.horizontalAdvance(QLatin1Char('0'));
        }
        QString shape = index.data(Qt::DisplayRole).toString();
        if (m_digitsAlike)
            for (QChar &c : shape)
                if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
                    c = QLatin1Char('0');
        // With alike digits, "004711" becomes "000000" and "2005-02-13" becomes "0000-00-00". The
        // column number, appended as one character, keeps equal texts of different columns apart.
        shape += QChar(char16_t(index.column()));
        const auto found = m_sizes.constFind(shape);
        if (found != m_sizes.constEnd())
            return *found;
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        m_sizes.insert(shape, size);
        return size;
    }

private:
    mutable bool m_measured = false;
    mutable QFont m_font;
    mutable bool m_digitsAlike = false;
    mutable QHash<QString, QSize> m_sizes;
};
}

int DetailModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows, one for each entry of the display order.
    return parent.isValid() ? 0 : int(m_order.size());
}

int DetailModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant DetailModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_order.size()))
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    // Sizes in column 1 are right aligned; the other columns use the view's default alignment.
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant DetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 7)
        return QString::fromUtf8(headers[section]);
    return {};
}

void DetailModel::setRows(std::vector<DetailRows::Row> rows)
{
    beginResetModel();
    // Done as one model reset, so views drop their selections and persistent indexes instead of
    // remapping them. The display order starts again as 0, 1, 2 and so on.
    m_texts = DetailRows::CellTexts(QLocale());
    m_rows = std::move(rows);
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
}

void DetailModel::setOrder(std::vector<int> order)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // position[row] is that row's place in the new order, so order must list each row index once.
    std::vector<int> position(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        position[order[i]] = int(i);
    QModelIndexList after;
    after.reserve(before.size());
    // Each kept index goes from its display row, through the old order, to its underlying row, and
    // from there to its display row in the new order. With old order [2,0,1] and new order
    // [0,1,2], an index at display row 0 (row 2) moves to display row 2. Selections and the
    // current item follow their rows this way.
    for (const QModelIndex &idx : before)
        after.append(index(position[m_order[idx.row()]], idx.column()));
    m_order = std::move(order);
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

DetailsWindow::DetailsWindow(Workspace &workspace, QWidget *parent)
    : QWidget(parent, Qt::Window), m_workspace(workspace)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Batch Listenansicht"));
    resize(twips(8385), twips(6405));

    model = new DetailModel(this);
    detailsView = new QTreeView(this);
    detailsView->setObjectName(QStringLiteral("ListView1"));
    detailsView->setAccessibleName(QStringLiteral("Modelle mit Größe und Datum"));
    detailsView->setRootIsDecorated(false);
    detailsView->setUniformRowHeights(true);
    detailsView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    detailsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    detailsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    detailsView->setModel(model);
    detailsView->setItemDelegate(new ShapeMeasuringDelegate(detailsView));
    detailsView->header()->setSectionsClickable(true);
    detailsView->header()->setStretchLastSection(false);
    // Column 6 holds the exact byte count and stays hidden.
    detailsView->setColumnHidden(6, true);
    connect(detailsView->header(), &QHeaderView::sectionClicked, this,
            [this](int s) { sortByColumn(s + 1); });

    handBackButton = new QPushButton(QStringLiteral("Auswählen + Fenster &schliessen"), this);
    handBackButton->setObjectName(QStringLiteral("Command1"));
    handBackButton->setToolTip(QStringLiteral("Fenster schliessen"));
    handBackButton->setCursor(Qt::PointingHandCursor);
    handBackButton->setFixedHeight(twips(555));
    connect(handBackButton, &QPushButton::clicked, this, &DetailsWindow::handBack);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    messagePanel = new QLabel(bar);
    datePanel = new QLabel(bar);
    timePanel = new QLabel(bar);
    messagePanel->setMinimumWidth(1);
    bar->addWidget(messagePanel, 1);
    bar->addPermanentWidget(datePanel);
    bar->addPermanentWidget(timePanel);
    // Shows the date and time at once, then refreshes them from Clock every second.
    auto tick = [this] {
        const QDateTime now = Clock::instance().now();
        datePanel->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
        timePanel->setText(QLocale().toString(now.time(), QStringLiteral("HH:mm")));
    };
    tick();
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start(1000);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(detailsView, 1);
    layout->addWidget(handBackButton);
    layout->addWidget(bar);

    // The window that has the focus while this one opens is the one it will be activated from.
    m_lastFocus = QGuiApplication::focusWindow();
    // Remembers the last focus window, so that focusMoved learns both the window that lost the
    // focus and the one that gained it.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *now) {
        QWindow *previous = m_lastFocus;
        m_lastFocus = now;
        focusMoved(previous, now);
    });
    EscapeCloses::install(this, [this] {
        // Esc unloads the window; its rows are discarded.
        hide();
        deleteLater();
    });
}

void DetailsWindow::closeEvent(QCloseEvent *event)
{
    // Closing destroys the window just as Esc does, so no rows are kept for the next opening.
    event->accept();
    deleteLater();
}

void DetailsWindow::load()
{
    // The order matters here: fitFirstSize measures both the filled rows and the message text set
    // just before it.
    fillRows();
    messagePanel->setText(QStringLiteral(
        "Auswahl mit Taste-Strg = Einzeln, Taste-Großschreibung = Mehrere bis Mauspfeil   Esc=Abbrechen"));
    fitFirstSize();
}

void DetailsWindow::fillRows()
{
    WaitCursor wait;
    QString folder = m_workspace.sharedState().modelsFolder;
    // A trailing backslash is needed because makeRow joins the folder directly with each name.
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    model->setRows(
        DetailRows::makeRows(folder, m_workspace.modelEntries(), &m_workspace.modelHostNames()));
    // Fresh rows are in list order, so resort has nothing to reapply until a header is clicked
    // again.
    m_sorted = false;
}

QStringList DetailsWindow::columnTexts(int column) const
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->cellText(r, column);
    return out;
}

void DetailsWindow::resort()
{
    // Reapplies the last chosen column and direction. Here byBytes is false, so the size column
    // sorts by its texts.
    if (m_sorted)
        model->setOrder(
            DetailRows::sortedOrder(model->rows(), model->cellTexts(), model->order(), m_sortKey, m_ascending, false));
}

void DetailsWindow::markSelectedModels()
{
    // The direction is set back to ascending first, so the reapplied sort runs upward whatever the
    // user chose last.
    m_ascending = true;
    resort();
    InputProbe &probe = InputProbe::instance();
    const std::vector<bool> flags = m_workspace.modelSelection();
    const QStringList &names = m_workspace.modelEntries();
    QStringList selectedNames;
    for (int i = 0; i < names.size(); ++i) {
        if (!flags[i])
            continue;
        // Pending input abandons the whole pass and cancels the workspace's loop before any
        // selection changes.
        if (probe.inputPending()) {
            m_workspace.cancelLoop();
            return;
        }
        selectedNames << names[i];
    }
    const DetailRows::Marker marker(selectedNames);
    QItemSelectionModel *sel = detailsView->selectionModel();
    QItemSelection target;
    bool cancelled = false;
    const int n = model->rowCount();
    int runStart = -1;
    // Neighbouring marked rows become one range: one selection change for the whole list.
    const auto closeRun = [&](int end) {
        if (runStart >= 0)
            target.append(QItemSelectionRange(model->index(runStart, 0), model->index(end, 6)));
        runStart = -1;
    };
    for (int r = 0; r < n; ++r) {
        if (!cancelled && probe.inputPending())
            cancelled = true;
        // Rows not reached before a cancel keep their selection.
        const bool on = cancelled ? sel->isRowSelected(r, {}) : marker.marks(model->rowAt(r).name);
        // Marked rows 2, 3, 4 and 7 give the ranges 2–4 and 7–7. The unmarked row 5 closes the
        // first run, and the call after the loop closes any run that reaches the last row.
        if (on && runStart < 0)
            runStart = r;
        else if (!on)
            closeRun(r - 1);
    }
    closeRun(n - 1);
    sel->select(target, QItemSelectionModel::ClearAndSelect);
    if (cancelled)
        m_workspace.cancelLoop();
}

void DetailsWindow::sortByColumn(int position)
{
    m_sortKey = position - 1;
    m_sorted = true;
    // Every click flips the direction, including a click on a different column.
    m_ascending = !m_ascending;
    // The size column sorts by exact byte counts and then shows kilobytes again.
    model->setOrder(
        DetailRows::sortedOrder(model->rows(), model->cellTexts(), model->order(), m_sortKey, m_ascending, true));
}

void DetailsWindow::handBack()
{
    // The model list is read again first, so the numbers handed over match the workspace's current
    // list.
    m_workspace.refreshModelList();
    InputProbe &probe = InputProbe::instance();
    const QModelIndexList rows = detailsView->selectionModel()->selectedRows();
    std::vector<int> displayRows;
    for (const QModelIndex &i : rows)
        displayRows.push_back(i.row());
    // Rows are walked from top to bottom, so a cancel keeps the rows above the point it reached.
    std::sort(displayRows.begin(), displayRows.end());
    // By name: the model list was just read again, and a model that appeared or went away
    // since the table was filled moves every number after it.
    QHash<QString, int> position;
    const QStringList &names = m_workspace.modelEntries();
    for (int i = 0; i < names.size(); ++i)
        position.insert(names[i], i);
    std::vector<int> entries;
    bool cancelled = false;
    for (int r : displayRows) {
        if (probe.inputPending()) {
            cancelled = true;
            break;
        }
        const auto found = position.constFind(model->rowAt(r).name);
        if (found != position.constEnd())
            entries.push_back(*found);
    }
    std::sort(entries.begin(), entries.end());
    // Model numbers are sorted and made unique before they go to the workspace.
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    // The rows reached so far are handed over even after a cancel. Only in that case does the
    // window stay open.
    m_workspace.selectModels(entries);
    if (cancelled) {
        m_workspace.cancelLoop();
        return;
    }
    hide();
}

namespace
{
// Tenths of the list's width for the first five columns.
constexpr int columnTenths[5] = {3, 2, 2, 1, 2};
} // namespace

void DetailsWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Until the view has a laid-out viewport, the window's width stands in for it.
    const int l = detailsView->viewport()->width() > 0 ? detailsView->width() : width();
    for (int c = 0; c < 5; ++c)
        detailsView->setColumnWidth(c, l / 10 * columnTenths[c]);
    // "Nr." lies right of the visible columns; scrolled to, it shows its whole number.
    detailsView->setColumnWidth(5, std::max(twips(300), columnNeeds(5)));
}

int DetailsWindow::columnNeeds(int column) const
{
    const QAbstractItemView *view = detailsView; // the tree view keeps this protected
    return std::max(view->sizeHintForColumn(column), detailsView->header()->sectionSizeHint(column));
}

void DetailsWindow::fitFirstSize()
{
    // The narrowest width at which every visible column shows its texts and the status bar
    // its whole hint, keeping the columns' proportions; never below the designed width.
    const int chrome = 2 * detailsView->frameWidth() + detailsView->verticalScrollBar()->sizeHint().width();
    // list is the smallest width, in whole tenths, that gives every column its need. A column of 3
    // tenths that needs 250 pixels asks for (250+2)/3 = 84 pixels per tenth, 840 in all, and
    // resizeEvent then gives it 84*3 = 252.
    int list = 0;
    for (int c = 0; c < 5; ++c)
        list = std::max(list, (columnNeeds(c) + columnTenths[c] - 1) / columnTenths[c] * 10);
    const int hint = messagePanel->fontMetrics().horizontalAdvance(messagePanel->text()) +
                     datePanel->sizeHint().width() + timePanel->sizeHint().width() + 40;
    // Only the width changes, and it never shrinks below the current width.
    resize(std::max({width(), list + chrome, hint}), height());
}

void DetailsWindow::focusMoved(QWindow *previous, QWindow *now)
{
    // While another application has the focus, the program has no focus window at all.
    if (now && now == windowHandle() && previous && previous != now)
        markSelectedModels();
}
