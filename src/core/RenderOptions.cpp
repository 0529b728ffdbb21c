/*
 * Reads and writes the render options file as five key/value pairs in SharedState. Each line is
 * matched against a table of key words that point, through member pointers, at the key text and
 * the value of one pair. Several words share a pair, so a line in either naming fills the same
 * fields, and the key text written back is the one set by the last matching word. read() applies
 * every line and then fills the gaps with defaults; bytes() writes a section line and the five
 * pairs.
 */
#include "RenderOptions.h"

#include "AppInfo.h"
#include "TextLines.h"
#include "files/FileSystem.h"

#include <algorithm>
#include <array>

namespace
{

// word is sought anywhere in the lower-cased line; keyText becomes the pair's key and is cut from
// the line to leave the value, and with removeBlanks the blanks go too (bit depth keeps its own,
// as in "32 - bits(RGBA)").
struct KeyWord {
    const char *word;
    QString SharedState::*key;
    QString SharedState::*value;
    const char *keyText;
    bool removeBlanks;
};

// Searched in this order in the lower-case line; a later match overwrites an earlier one.
const std::array<KeyWord, 8> keyWords = {{
    {"filetyp", &SharedState::fileTypeKey, &SharedState::fileType, "FileType ", true},
    {"aspectratio", &SharedState::aspectRatioKey, &SharedState::aspectRatio, "AspectRatio ", true},
    {"resolution", &SharedState::resolutionKey, &SharedState::resolution, "Resolution ", true},
    {"bitdepth", &SharedState::bitDepthKey, &SharedState::bitDepth, "BitDepth ", false},
    {"compression", &SharedState::compressionKey, &SharedState::compression, "Compression ", true},
    {"size", &SharedState::aspectRatioKey, &SharedState::aspectRatio, "Size ", true},
    {"pixelperinch", &SharedState::resolutionKey, &SharedState::resolution, "PixelPerInch ", true},
    {"imagepreview", &SharedState::compressionKey, &SharedState::compression, "ImagePreview ", true},
}};

} // namespace

namespace RenderOptions
{

QString filePath()
{
    const QString folder = AppInfo::settingsFolder() + QLatin1Char('\\');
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
    // Every key word is tried, not only the first, so one line can set more than one pair.
    for (const KeyWord &k : keyWords) {
        if (!lower.contains(QLatin1String(k.word)))
            continue;
        const QString keyText = QString::fromLatin1(k.keyText);
        s.*k.key = keyText;
        QString value = line;
        // Removed with case: "resolution 640x480" sets the key "Resolution " but leaves the value
        // "resolution640x480" once the blanks are gone.
        value.remove(keyText, Qt::CaseSensitive);
        if (k.removeBlanks)
            value.remove(QLatin1Char(' '));
        s.*k.value = value;
    }
}

QStringList read(SharedState &s)
{
    const QString folder = AppInfo::settingsFolder() + QLatin1Char('\\');
    if (!Fs::folderExists(folder))
        Fs::createFolder(folder);
    const TextLines::SettingsFile file =
        TextLines::readSettingsFile(folder + QStringLiteral("Batch_Optionen.ini"));
    // A missing or unreadable file gives no lines, so each pair keeps its value until the defaults
    // fill the empty ones.
    for (const QString &line : file.lines)
        applyLine(s, line);
    // Defaults fill only empty fields, so values taken from the file stay.
    applyDefaultOptions(s);
    return TextLines::leftOutNotes(QStringLiteral("Batch_Optionen.ini"), file);
}

QByteArray bytes(const SharedState &s)
{
    return TextLines::join({sectionLine(), s.fileTypeKey + s.fileType, s.aspectRatioKey + s.aspectRatio,
                            s.resolutionKey + s.resolution, s.bitDepthKey + s.bitDepth,
                            s.compressionKey + s.compression});
}

bool write(const SharedState &s)
{
    return Fs::writeFileAtomic(filePath(), bytes(s));
}

} // namespace RenderOptions
