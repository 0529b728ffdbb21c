#include "RenderOptions.h"

#include "AppInfo.h"
#include "TextLines.h"
#include "platform/FileSystem.h"

#include <array>

namespace {

struct KeyWord {
    const char *word;
    QString SharedState::*key;
    QString SharedState::*value;
    const char *keyText;
    bool removeBlanks;
};

// Searched in this order in the lower-case line; a later match overwrites an earlier one.
const std::array<KeyWord, 8> keyWords = {{
    {"filetyp", &SharedState::BatchFileTypeText, &SharedState::BatchFileType, "FileType ", true},
    {"aspectratio", &SharedState::BatchAspectRatioText, &SharedState::BatchAspectRatio, "AspectRatio ", true},
    {"resolution", &SharedState::BatchResolutionText, &SharedState::BatchResolution, "Resolution ", true},
    {"bitdepth", &SharedState::BatchBitDepthText, &SharedState::BatchBitDepth, "BitDepth ", false},
    {"compression", &SharedState::BatchCompressionText, &SharedState::BatchCompression, "Compression ", true},
    {"size", &SharedState::BatchAspectRatioText, &SharedState::BatchAspectRatio, "Size ", true},
    {"pixelperinch", &SharedState::BatchResolutionText, &SharedState::BatchResolution, "PixelPerInch ", true},
    {"imagepreview", &SharedState::BatchCompressionText, &SharedState::BatchCompression, "ImagePreview ", true},
}};

} // namespace

namespace RenderOptions {

QString filePath()
{
    const QString folder = AppInfo::programFolder() + QLatin1Char('\\');
    // The file system lookup ignores letter case, so either spelling reaches an existing file.
    const QString canonical = folder + QStringLiteral("Batch_Optionen.ini");
    if (Fs::fileExists(canonical))
        return canonical;
    return folder + QStringLiteral("batch_optionen.ini");
}

QString sectionLine()
{
    return QStringLiteral("[Einstellungen %1 V%2]").arg(AppInfo::productName(), AppInfo::versionText());
}

void applyLine(SharedState &s, const QString &line)
{
    const QString lower = line.toLower();
    for (const KeyWord &k : keyWords) {
        if (!lower.contains(QLatin1String(k.word)))
            continue;
        const QString keyText = QString::fromLatin1(k.keyText);
        s.*k.key = keyText;
        QString value = line;
        value.remove(keyText, Qt::CaseSensitive);
        if (k.removeBlanks)
            value.remove(QLatin1Char(' '));
        s.*k.value = value;
    }
}

void IniLesen(SharedState &s)
{
    const QString folder = AppInfo::programFolder() + QLatin1Char('\\');
    if (!Fs::folderExists(folder))
        Fs::createFolder(folder);
    const Fs::ReadResult r = Fs::readAll(folder + QStringLiteral("Batch_Optionen.ini"), 1 << 20);
    if (r.status == Fs::ReadStatus::Ok) {
        for (const QString &line : TextLines::split(r.bytes))
            applyLine(s, line);
    }
    StandardOptionen(s);
}

QByteArray bytes(const SharedState &s)
{
    return TextLines::join({sectionLine(), s.BatchFileTypeText + s.BatchFileType,
                            s.BatchAspectRatioText + s.BatchAspectRatio,
                            s.BatchResolutionText + s.BatchResolution,
                            s.BatchBitDepthText + s.BatchBitDepth,
                            s.BatchCompressionText + s.BatchCompression});
}

bool IniSchreiben(const SharedState &s)
{
    return Fs::writeFileAtomic(filePath(), bytes(s));
}

} // namespace RenderOptions
