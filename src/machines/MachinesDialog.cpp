/*
 * Edits the list of render machines in a table and chooses where batch jobs are saved. On
 * construction, load() fills one row per machine read from RenderMachines, with a read-only count
 * of the jobs waiting for each. fillChoices() rebuilds the combo box from the Name column whenever
 * rows or names change, keeping the current choice where it still exists. OK runs save(), which
 * validates and writes the list and then stores the choice in the Workspace; the dialog unloads
 * only if that succeeds. Cancel unloads without writing anything, and every problem is shown in
 * the red label.
 */
#include "MachinesDialog.h"

#include "widgets/Contrast.h"
#include "widgets/LabelledComboBox.h"

#include "batch/Delivery.h"
#include "core/Workspace.h"
#include "seams/Clock.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// The order must match the header labels and the texts that addRow builds; Columns is the column
// count.
enum Column { Name, Here, There, Weight, Waiting, Columns };

// An empty cell has no item yet, so this returns an empty string for it; other text comes back
// trimmed.
QString cell(const QTableWidget *t, int row, int column)
{
    const QTableWidgetItem *item = t->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

MachinesDialog::MachinesDialog(Workspace &workspace, QWidget *parent)
    : UnloadingDialog(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("frmRechner"));
    setWindowTitle(QStringLiteral("Render-Rechner"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral("Jeder Rechner mit seinem Batch-Ordner, wie dieser Rechner ihn erreicht (\\\\render2\\topas\\batch\\ "
                       "oder r:\\batch\\) und wie der Rechner selbst ihn nennt (c:\\topas\\batch\\). Modelle und "
                       "Bilder müssen auf allen Rechnern unter demselben Pfad liegen."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_table = new QTableWidget(0, Columns, this);
    m_table->setObjectName(QStringLiteral("Rechnerliste"));
    m_table->setAccessibleName(QStringLiteral("Render-Rechner"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Batch-Ordner von hier"),
                                        QStringLiteral("Batch-Ordner auf dem Rechner"), QStringLiteral("Gewicht"),
                                        QStringLiteral("Wartet")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);
    auto *rowButtons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("&Hinzufügen"), this);
    add->setObjectName(QStringLiteral("cmdHinzufuegen"));
    auto *remove = new QPushButton(QStringLiteral("&Entfernen"), this);
    remove->setObjectName(QStringLiteral("cmdEntfernen"));
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    auto *choiceRow = new QHBoxLayout;
    auto *choiceLabel = new QLabel(QStringLiteral("Batch-Aufträge &speichern für:"), this);
    m_choice = new LabelledComboBox(this);
    m_choice->setAccessibleName(QStringLiteral("Batch-Aufträge speichern für"));
    m_choice->setObjectName(QStringLiteral("cboZiel"));
    choiceLabel->setBuddy(m_choice);
    choiceRow->addWidget(choiceLabel);
    choiceRow->addWidget(m_choice, 1);
    layout->addLayout(choiceRow);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("lblProblem"));
    // Red is adjusted so that it stays readable against the window colour.
    m_problem->setStyleSheet(QStringLiteral("color: %1").arg(
        Contrast::readable(QColor(255, 0, 0), palette().color(QPalette::Window)).name()));
    layout->addWidget(m_problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    layout->addWidget(buttons);

    // A new row gets a numbered default name, for example "render3" when two rows exist, an empty
    // folder here, the default folder there and weight 1. The name cell then opens for editing.
    connect(add, &QPushButton::clicked, this, [this] {
        addRow({QStringLiteral("render%1").arg(m_table->rowCount() + 1), QString(), QStringLiteral("c:\\topas\\batch\\"), 1},
               QString());
        m_table->setCurrentCell(m_table->rowCount() - 1, Name);
        m_table->editItem(m_table->item(m_table->rowCount() - 1, Name));
    });
    // Without a current row nothing is removed. A choice that named the removed machine falls back
    // to "Diesen Rechner".
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_table->currentRow() >= 0)
            m_table->removeRow(m_table->currentRow());
        fillChoices(m_choice->currentData().toString());
    });
    // Only name edits change the choices. addRow blocks the table's signals, so its own setItem
    // calls never arrive here.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == Name)
            fillChoices(m_choice->currentData().toString());
    });
    // If save() fails, the dialog stays open with its problem shown.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            unload();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &MachinesDialog::unload);
    load();
    resize(760, 360);
}

void MachinesDialog::load()
{
    const RenderMachines::Read read = RenderMachines::read();
    // Notes from reading the machines file are shown joined by " - ".
    m_problem->setText(read.notes.join(QStringLiteral(" - ")));
    const QDateTime now = Clock::instance().now();
    const QString batchFolder = m_workspace.sharedState().batchFolder;
    QString unused;
    // Destination i belongs to machine i. A machine with no matching destination gets an empty
    // waiting cell, and the message written into unused is not shown.
    const QList<Destination> all =
        Delivery::destinations(QStringLiteral("alle"), batchFolder, read.machines, &unused);
    for (int i = 0; i < read.machines.size(); ++i)
        addRow(read.machines[i], i < all.size() ? Delivery::describe(Delivery::waiting(all[i], now)) : QString());
    fillChoices(m_workspace.machineChoice());
}

void MachinesDialog::addRow(const RenderMachine &m, const QString &waiting)
{
    // Stops itemChanged from firing once per cell while the row is filled.
    const QSignalBlocker quiet(m_table);
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const QStringList texts = {m.name, m.folderHere, m.folderThere, QString::number(m.weight), waiting};
    for (int c = 0; c < Columns; ++c) {
        auto *item = new QTableWidgetItem(texts[c]);
        if (c == Waiting)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(row, c, item);
    }
    // Rebuilds the choices after each added row and keeps the current one. With no combo box yet,
    // fillChoices returns at once.
    fillChoices(m_choice ? m_choice->currentData().toString() : QString());
}

// The entries are built in a fixed order: "Diesen Rechner" with empty data, then one entry per row
// whose name is not empty, then "alle" when the table has any row.
void MachinesDialog::fillChoices(const QString &chosen)
{
    if (!m_choice)
        return;
    // Blocks the combo's signals so that clearing and refilling it emits no index changes.
    const QSignalBlocker quiet(m_choice);
    m_choice->clear();
    m_choice->addItem(QStringLiteral("Diesen Rechner"), QString());
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (!cell(m_table, row, Name).isEmpty())
            m_choice->addItem(QStringLiteral("Rechner ") + cell(m_table, row, Name), cell(m_table, row, Name));
    // "alle" is offered as soon as one row exists, even if every name is still empty.
    if (m_table->rowCount() > 0)
        m_choice->addItem(QStringLiteral("Alle Rechner, nach Gewicht"), QStringLiteral("alle"));
    // MatchFixedString compares without case, so a chosen "Render2" finds the data "render2". A
    // chosen name that is no longer listed selects index 0.
    const int at = m_choice->findData(chosen, Qt::UserRole, Qt::MatchFixedString);
    m_choice->setCurrentIndex(at >= 0 ? at : 0);
}

QList<RenderMachine> MachinesDialog::machines() const
{
    QList<RenderMachine> out;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        bool ok = false;
        // A weight that is not a number becomes 0: "zwei" gives 0, while " 3 " is trimmed by
        // cell() and gives 3.
        const int weight = cell(m_table, row, Weight).toInt(&ok);
        out << RenderMachine{cell(m_table, row, Name), cell(m_table, row, Here), cell(m_table, row, There),
                             ok ? weight : 0};
    }
    return out;
}

bool MachinesDialog::save()
{
    const QList<RenderMachine> list = machines();
    // A non-empty problem text rejects the list before anything is written.
    const QString problem = RenderMachines::problem(list);
    if (!problem.isEmpty()) {
        m_problem->setText(problem);
        return false;
    }
    if (!RenderMachines::write(list)) {
        m_problem->setText(QStringLiteral("Speichern fehlgeschlagen: ") + RenderMachines::filePath());
        return false;
    }
    // The machine choice is stored only after the file was written, so a failed save leaves the
    // earlier choice in place.
    m_workspace.setMachineChoice(m_choice->currentData().toString());
    return true;
}
