#include "FileChooser.h"

#include "files/DriveMap.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
FileChooser realChooser;
FileChooser *current = &realChooser;
} // namespace

QString FileChooser::open(QWidget *parent, const Request &request)
{
    QFileDialog dlg(parent, request.title);
    // Any name may stay in the field: opening a folder and confirming the preset text returns
    // that folder, which is how a folder is chosen here.
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    const QString host = DriveMap::toHost(request.initialFolder);
    const QFileInfo start(host);
    if (!host.isEmpty())
        dlg.setDirectory(start.isDir() ? host : start.absolutePath());
    // Qt reads the patterns from the last parentheses; the label is shown as it is.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const auto &[label, patterns] : request.filters) {
        QString p = patterns;
        p.replace(QLatin1Char(';'), QLatin1Char(' '));
        p.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        filters << label + QStringLiteral(" (") + p + QLatin1Char(')');
    }
    dlg.setNameFilters(filters);
    if (request.selectedFilter >= 1 && request.selectedFilter <= filters.size())
        dlg.selectNameFilter(filters[request.selectedFilter - 1]);
    dlg.selectFile(request.presetName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return request.presetName;
    const QString chosen = dlg.selectedFiles().constFirst();
    const QFileInfo fi(chosen);
    // A folder's path text is the folder followed by "\" and the name left in the field.
    if (fi.fileName() == request.presetName) {
        QString folder = DriveMap::fromHost(fi.absolutePath());
        if (!folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('\\');
        return folder + request.presetName;
    }
    if (fi.isDir()) {
        QString folder = DriveMap::fromHost(chosen);
        if (!folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('\\');
        return folder;
    }
    return DriveMap::fromHost(chosen);
}

FileChooser &FileChooser::instance()
{
    return *current;
}

void FileChooser::setInstance(FileChooser *chooser)
{
    current = chooser ? chooser : &realChooser;
}
