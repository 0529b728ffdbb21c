#include "SetFile.h"

#include "SetNames.h"
#include "core/AppInfo.h"
#include "core/TextLines.h"

namespace SetFile {

QStringList lines(const Names &n, const SharedState &o, const QLocale &locale, const QDateTime &written)
{
    return {
        QStringLiteral("#CrystalGraphics Batch File"),
        QStringLiteral("#Program Version 5.1"),
        QLatin1Char('#') + AppInfo::productName() + QLatin1Char(' ') + SetNames::stampText(locale, written),
        QString(),
        QStringLiteral("ModelSetupFile ") + n.batchFolder + n.setStem + QStringLiteral(".set"),
        QString(),
        QStringLiteral("#Associated Files"),
        QStringLiteral("ModelName ") + n.modelFolder + QLatin1Char('\\') + n.modelStem + QStringLiteral(".mdl"),
        QString(),
        QStringLiteral("#High-Res Options"),
        QStringLiteral("PictureName ") + n.picturesFolder + n.pictureStem + QLatin1Char('.') + o.BatchFileType,
        o.BatchFileTypeText + o.BatchFileType,
        o.BatchAspectRatioText + o.BatchAspectRatio,
        o.BatchResolutionText + o.BatchResolution,
        o.BatchBitDepthText + o.BatchBitDepth,
        o.BatchCompressionText + o.BatchCompression,
    };
}

QByteArray bytes(const Names &n, const SharedState &options, const QLocale &locale, const QDateTime &written)
{
    return TextLines::join(lines(n, options, locale, written));
}

} // namespace SetFile
