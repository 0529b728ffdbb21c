#include "FolderSettings.h"

#include "AppInfo.h"
#include "TextLines.h"
#include "platform/FileSystem.h"

namespace FolderSettings {

QString filePath()
{
    return AppInfo::programFolder() + QStringLiteral("\\BatchOrdner_Optionen.txt");
}

void applyLine(SharedState &s, const QString &line, int position)
{
    if (line.trimmed().isEmpty())
        return;
    const QString lower = line.toLower();
    const bool hasExe = lower.contains(QLatin1String(".exe"));
    if (lower.trimmed().endsWith(QLatin1String(".exe")) || (position == 4 && hasExe)) {
        s.programPath = line;
        return;
    }
    bool recognised = false;
    if (lower.contains(QLatin1String("\\batch"))) {
        s.batchFolder = line;
        recognised = true;
    }
    if (lower.contains(QLatin1String("\\models"))) {
        s.modelsFolder = line;
        recognised = true;
    }
    if (lower.contains(QLatin1String("\\pictures"))) {
        s.picturesFolder = line;
        recognised = true;
    }
    if (hasExe) {
        s.programPath = line;
        recognised = true;
    }
    if (recognised)
        return;
    switch (position) {
    case 1: s.batchFolder = line; break;
    case 2: s.modelsFolder = line; break;
    case 3: s.picturesFolder = line; break;
    case 4: s.programPath = line; break;
    default: break;
    }
}

void read(SharedState &s)
{
    const Fs::ReadResult r = Fs::readAll(filePath(), 1 << 20);
    if (r.status != Fs::ReadStatus::Ok)
        return;
    const QStringList lines = TextLines::split(r.bytes);
    for (int i = 0; i < lines.size(); ++i)
        applyLine(s, lines[i], i + 1);
}

QByteArray bytes(const QString &batch, const QString &models, const QString &pictures,
                 const QString &program)
{
    return TextLines::join({batch, models, pictures, program});
}

bool write(const QString &batch, const QString &models, const QString &pictures,
           const QString &program)
{
    return Fs::writeFileAtomic(filePath(), bytes(batch, models, pictures, program));
}

} // namespace FolderSettings
