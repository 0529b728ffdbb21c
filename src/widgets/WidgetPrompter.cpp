/*
 * Shows the prompter's message boxes with QMessageBox over the active window, mapping its icon
 * kinds to QMessageBox icons and widening each box so its title shows in full. inform waits for
 * OK. ask offers OK and a cancel button with a German caption and tells which one ended the box.
 * choose puts the given captions on buttons and returns the index of the one clicked.
 */
#include "WidgetPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::Icon toIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Question: return QMessageBox::Question;
    case Prompter::Icon::Error: return QMessageBox::Critical;
    case Prompter::Icon::Information: return QMessageBox::Information;
    case Prompter::Icon::None: break;
    }
    // None, and any value the switch does not list, gives a box without an icon.
    return QMessageBox::NoIcon;
}
} // namespace

void WidgetPrompter::fitTitle(QMessageBox &box)
{
    // Title bars use about the dialog's font; the window's own buttons stand beside the title.
    const int needed = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) * 3 / 2 + 150;
    // The spacer goes into a new row spanning every column, so its width becomes the least width
    // of the box. A layout that is not a QGridLayout leaves the box unchanged.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

void WidgetPrompter::inform(const QString &text, const QString &title, Icon icon)
{
    QMessageBox box(toIcon(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
    fitTitle(box);
    box.exec();
}

Prompter::Answer WidgetPrompter::ask(const QString &text, const QString &title, Icon icon, bool defaultCancel)
{
    QMessageBox box(toIcon(icon), title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    box.setDefaultButton(defaultCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    fitTitle(box);
    // Esc and the close box end the box with Cancel, so anything but OK is reported as Cancel.
    return box.exec() == QMessageBox::Ok ? Ok : Cancel;
}

int WidgetPrompter::choose(const QString &text, const QString &title, Icon icon, const QStringList &buttons,
                           int defaultButton)
{
    QMessageBox box(toIcon(icon), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    QList<QPushButton *> added;
    for (const QString &b : buttons)
        added << box.addButton(b, QMessageBox::ActionRole);
    // An index outside the list leaves Qt's own choice of default button.
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(added[defaultButton]);
    // The last button answers Esc and the close box, so closing counts as choosing it.
    if (!added.isEmpty())
        box.setEscapeButton(added.last());
    fitTitle(box);
    box.exec();
    // Gives -1 when the clicked button is none of the added ones, as when the list was empty and
    // Qt supplied its own button.
    return int(added.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
}
