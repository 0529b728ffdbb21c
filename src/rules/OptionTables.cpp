/*
 * Holds the fixed table of three picture file types, each with the key texts and the entries and
 * defaults of the option boxes. rebuild finds the type named in the file type box's text, writes
 * its key texts into the SharedState and decides what the boxes show. exampleText renders the set
 * file for the current state with "DATEINAME" in place of every file name.
 */
#include "OptionTables.h"

#include "batch/SetFile.h"

namespace OptionTables
{

const std::vector<FileType> &fileTypes()
{
    // Built once on first use and kept for the whole run, so pointers into it stay valid. The
    // fields follow FileType's order: name, three keys, three entry lists, then four defaults.
    static const std::vector<FileType> types = {
        {QStringLiteral("TGA"),
         QStringLiteral("AspectRatio "),
         QStringLiteral("Resolution "),
         QStringLiteral("Compression "),
         {QStringLiteral("2x3"), QStringLiteral("3x4"), QStringLiteral("4x5"), QStringLiteral("?x?")},
         {QStringLiteral("32x32"), QStringLiteral("160x120"), QStringLiteral("320x240"),
          QStringLiteral("512x384"), QStringLiteral("640x480"), QStringLiteral("800x600"),
          QStringLiteral("1024x768"), QStringLiteral("1280x1024"), QStringLiteral("1536x1152"),
          QStringLiteral("2048x1536"), QStringLiteral("4096x3072"), QStringLiteral("8192x6144"),
          QStringLiteral("?x?")},
         {QStringLiteral("8-bits (256 Color - Standard)"), QStringLiteral("16-bits (RGBA 1-Bit Alpha)"),
          QStringLiteral("24-bits (RGB)"), QStringLiteral("32-bits (RGBA 8-bits Alpha)")},
         QStringLiteral("3x4"),
         QStringLiteral("640x480"),
         QStringLiteral("24-bits (RGB)"),
         QStringLiteral("On")},
        {QStringLiteral("TIF"),
         QStringLiteral("Size "),
         QStringLiteral("PixelPerInch "),
         QStringLiteral("Compression "),
         {QStringLiteral("8.5x11.0in."), QStringLiteral("12.0x9.0in."), QStringLiteral("?x?in.")},
         {QStringLiteral("72"), QStringLiteral("150"), QStringLiteral("300"), QStringLiteral("600"),
          QStringLiteral("1200"), QStringLiteral("?")},
         {QStringLiteral("8-bits (Gray Scale)"), QStringLiteral("8-bits (256 Color - Standard)"),
          QStringLiteral("24-bits (RGB)"), QStringLiteral("32-bits (RGBA 8-bits Alpha)")},
         QStringLiteral("8.5x11.0in."),
         QStringLiteral("150"),
         QStringLiteral("32-bits (RGBA 8-bits Alpha)"),
         QStringLiteral("On")},
        {QStringLiteral("EPS"),
         QStringLiteral("Size "),
         QStringLiteral("PixelPerInch "),
         QStringLiteral("ImagePreview "),
         {QStringLiteral("8.5x11.0in."), QStringLiteral("?x?in.")},
         {QStringLiteral("72"), QStringLiteral("150"), QStringLiteral("300"), QStringLiteral("600"),
          QStringLiteral("1200"), QStringLiteral("?")},
         {QStringLiteral("24-bits (RGB)"), QStringLiteral("8-bits (Gray)")},
         QStringLiteral("8.5x11.0in."),
         QStringLiteral("150"),
         QStringLiteral("24-bits (RGB)"),
         QStringLiteral("On")},
    };
    return types;
}

QStringList fileTypeNames()
{
    QStringList names;
    for (const FileType &t : fileTypes())
        names << t.name;
    return names;
}

QStringList compressionEntries()
{
    return {QStringLiteral("On"), QStringLiteral("Off")};
}

Rebuild rebuild(SharedState &s, const QString &fileTypeText)
{
    Rebuild r;
    // Match by substring, case-sensitive and without stopping early, so the last type whose name
    // appears wins: "TGA TIF" selects TIF.
    for (const FileType &t : fileTypes()) {
        if (!fileTypeText.contains(t.name, Qt::CaseSensitive))
            continue;
        r.matched = &t;
        s.aspectRatioKey = t.aspectKey;
        s.resolutionKey = t.resolutionKey;
        // The bit depth key is the same for every type, and it is set only when some type matches.
        s.bitDepthKey = QStringLiteral("BitDepth ");
        s.compressionKey = t.compressionKey;
        r.aspectEntries = t.aspectEntries;
        r.resolutionEntries = t.resolutionEntries;
        r.bitDepthEntries = t.bitDepthEntries;
    }
    // Held values win even without a match; with neither a match nor keepStoredOptions all four
    // texts stay empty, and the entry lists are empty whenever nothing matches.
    if (s.keepStoredOptions) {
        r.texts[0] = s.aspectRatio;
        r.texts[1] = s.resolution;
        r.texts[2] = s.bitDepth;
        r.texts[3] = s.compression;
    } else if (r.matched) {
        r.texts[0] = r.matched->aspectDefault;
        r.texts[1] = r.matched->resolutionDefault;
        r.texts[2] = r.matched->bitDepthDefault;
        r.texts[3] = r.matched->compressionDefault;
    }
    return r;
}

QString exampleText(const SharedState &s, const QString &modelFolder, const QLocale &locale,
                    const QDateTime &now)
{
    SetFile::Names n;
    n.batchFolder = s.batchFolder;
    n.modelFolder = modelFolder;
    n.picturesFolder = s.picturesFolder;
    // All three stems take the placeholder, so every file name in the example shows it.
    n.modelStem = QStringLiteral("DATEINAME");
    n.pictureStem = QStringLiteral("DATEINAME");
    n.setStem = QStringLiteral("DATEINAME");
    QString text;
    // Lines end with LF here, not CR LF as in the info text.
    for (const QString &line : SetFile::lines(n, s, locale, now))
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace OptionTables
