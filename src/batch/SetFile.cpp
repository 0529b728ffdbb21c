#include "SetFile.h"

#include "SetNames.h"
#include "core/AppInfo.h"
#include "core/Win1252.h"

namespace {

// The 16 lines, each handed to `put` as the pieces it is made of.
template <class Put>
void buildLines(const SetFile::Names &n, const SharedState &o, const QString &stamp, Put put)
{
    const QString product = AppInfo::productName();
    put({u"#CrystalGraphics Batch File"});
    put({u"#Program Version 5.1"});
    put({u"#", product, u" ", stamp});
    put({});
    put({u"ModelSetupFile ", n.batchFolder, n.setStem, u".set"});
    put({});
    put({u"#Associated Files"});
    put({u"ModelName ", n.modelFolder, u"\\", n.modelStem, u".mdl"});
    put({});
    put({u"#High-Res Options"});
    put({u"PictureName ", n.picturesFolder, n.pictureStem, u".", o.fileType});
    put({o.fileTypeKey, o.fileType});
    put({o.aspectRatioKey, o.aspectRatio});
    put({o.resolutionKey, o.resolution});
    put({o.bitDepthKey, o.bitDepth});
    put({o.compressionKey, o.compression});
}

} // namespace

namespace SetFile {

QStringList lines(const Names &n, const SharedState &o, const QLocale &locale, const QDateTime &written)
{
    QStringList out;
    buildLines(n, o, SetNames::stampText(locale, written), [&out](std::initializer_list<QStringView> pieces) {
        QString line;
        for (QStringView p : pieces)
            line += p;
        out.append(line);
    });
    return out;
}

QByteArray bytes(const Names &n, const SharedState &o, const QLocale &locale, const QDateTime &written)
{
    // Thousands are written in one run: the pieces go straight into one buffer.
    QByteArray out;
    out.reserve(640);
    buildLines(n, o, SetNames::stampText(locale, written), [&out](std::initializer_list<QStringView> pieces) {
        // The 2 is the room for CR LF. The offset moves on by p.size() after each piece, so each
        // UTF-16 unit takes exactly one byte here.
        qsizetype length = 2;
        for (QStringView p : pieces)
            length += p.size();
        qsizetype at = out.size();
        out.resize(at + length);
        // The pointer is taken only after the resize, because growing the array may move its data.
        char *d = out.data();
        for (QStringView p : pieces) {
            Win1252::encodeInto(d + at, p);
            at += p.size();
        }
        d[at] = '\r';
        d[at + 1] = '\n';
    });
    return out;
}

} // namespace SetFile
