#include "InfoText.h"

#include "core/AppInfo.h"
#include "desktop/ExternalPrograms.h"

#include <QStringList>

namespace InfoText
{

QString copyrightLine()
{
    return QStringLiteral("Copyright \u00A9 2005-2026 Zerbalo, ") + ExternalPrograms::homepage();
}

QString text()
{
    const QString crlf = QStringLiteral("\r\n");
    QString t = QStringLiteral("Version ") + AppInfo::versionText() + crlf + crlf;
    const QStringList lines = {
        QStringLiteral("Dies ist ein externer Zerbalo für das CAD-Programm Topas 5.x (GrystalGraphics). "),
        QString(),
        QStringLiteral("Im ausgewählten Ordner werden die CAD-Modelle markiert und die dazu gehörenden "
                       "Batch-Dateien automatisch erstellt. "),
        QString(),
        QStringLiteral("Gestartet wird die fertig erstellte Batch-Datei im Topas-Programm. "),
        QStringLiteral("Siehe dort im Menü unter >Files >Process Batch Jobs. "),
        QString(),
        QStringLiteral(
            "In der Menü-Option >Files >Setup Batch Job   kann evtl. der Auftrag ergänzt werden. "),
        QString(),
        QString(),
        copyrightLine(),
    };
    // Every entry, the empty ones included, gets its own CR LF, so each empty text becomes a blank
    // line.
    for (const QString &l : lines)
        t += l + crlf;
    return t;
}

} // namespace InfoText
