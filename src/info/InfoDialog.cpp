/*
 * Builds the fixed-size "Info" window, laid out in twips: a panel filled with the palette's Base
 * colour holds a drawn logo and the read-only info text, and a thin line separates it from a
 * centred "&OK" button. Both that button and Escape close the window. Because of WA_DeleteOnClose,
 * closing it also destroys it.
 */
#include "InfoDialog.h"

#include "desktop/ExternalPrograms.h"
#include "rules/InfoText.h"
#include "widgets/EscapeCloses.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Three coloured bars on white, each 10 by 26 pixels, with their left edges at x 4, 20 and 36,
// which leaves 6-pixel gaps between them.
QPixmap bars()
{
    QPixmap pm(50, 30);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.fillRect(4, 2, 10, 26, QColor(200, 30, 30));
    p.fillRect(20, 2, 10, 26, QColor(240, 200, 0));
    p.fillRect(36, 2, 10, 26, QColor(110, 130, 160));
    return pm;
}
} // namespace

InfoDialog::InfoDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialog2"));
    setWindowTitle(QStringLiteral("Info"));
    // A fixed dialog: a title and a close button, nothing to minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing deletes the dialog, so any QPointer to it, such as the main window's infoDialog,
    // becomes null and the next request builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips(5160), twips(6135));

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setAutoFillBackground(true);
    QPalette pp = panel->palette();
    // The panel takes the text field's Base colour as its background, so the logo and the text sit
    // on one plain face.
    pp.setColor(QPalette::Window, pp.color(QPalette::Base));
    panel->setPalette(pp);
    // The panel ends at twips 5400, the same height where the separator line starts; the button
    // sits in the strip below.
    panel->setGeometry(0, 0, width(), twips(5400));

    logoPicture = new QLabel(panel);
    logoPicture->setObjectName(QStringLiteral("Image1"));
    logoPicture->setPixmap(bars());
    logoPicture->setToolTip(ExternalPrograms::homepage());
    placeTwips(logoPicture, 120, 120, 750, 450);

    infoText = new QPlainTextEdit(panel);
    infoText->setObjectName(QStringLiteral("Text1"));
    infoText->setAccessibleName(QStringLiteral("Über Zerbalo"));
    infoText->setFrameShape(QFrame::NoFrame);
    infoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    infoText->setFont(f);
    infoText->setReadOnly(true);
    placeTwips(infoText, 180, 660, 4785, 4695);
    infoText->setPlainText(InfoText::text());

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setGeometry(0, twips(5400), width(), 2);
    line->setAutoFillBackground(true);
    QPalette lp = line->palette();
    lp.setColor(QPalette::Window, lp.color(QPalette::Mid));
    line->setPalette(lp);

    okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setObjectName(QStringLiteral("CancelButton"));
    okButton->setCursor(Qt::PointingHandCursor);
    // The button is centred: its left edge is half of the width that the 1500-twip button leaves
    // free.
    okButton->setGeometry((width() - twips(1500)) / 2, twips(5520), twips(1500), twips(450));
    connect(okButton, &QPushButton::clicked, this, &QWidget::close);
    // Escape takes the same path as "&OK", a plain close().
    EscapeCloses::install(this, [this] { close(); });
}

