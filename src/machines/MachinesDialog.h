#pragma once

#include "core/RenderMachines.h"
#include "widgets/UnloadingDialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class Workspace;

// "Render-Rechner": the machines a save run can send jobs to (Render_Rechner.txt), what waits
// for each, and where "Batch-Aufträge speichern" sends the jobs.
class MachinesDialog : public UnloadingDialog
{
    Q_OBJECT
public:
    MachinesDialog(Workspace &workspace, QWidget *parent);

    // The machines as the table holds them now.
    QList<RenderMachine> machines() const;
    // Saves the machines and the choice; false (and said in the dialog) when they are not right
    // or could not be saved.
    bool save();

private:
    void load();
    void addRow(const RenderMachine &m, const QString &waiting);
    void fillChoices(const QString &chosen);

    Workspace &m_workspace;
    QTableWidget *m_table = nullptr;
    QComboBox *m_choice = nullptr;
    QLabel *m_problem = nullptr;
};
