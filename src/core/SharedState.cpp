/*
 * Supplies the default render options and key texts: each field is set only while it is empty, so
 * values read from a file or set earlier stay.
 */
#include "SharedState.h"

namespace {
void fill(QString &field, const char *fallback)
{
    if (field.isEmpty())
        field = QString::fromLatin1(fallback);
}
} // namespace

void applyDefaultOptions(SharedState &s)
{
    fill(s.fileType, "TGA");
    fill(s.aspectRatio, "3x4");
    fill(s.resolution, "640x480");
    fill(s.bitDepth, "32 - bits(RGBA)");
    fill(s.compression, "On");
    fill(s.fileTypeKey, "FileType ");
    fill(s.aspectRatioKey, "AspectRatio ");
    fill(s.resolutionKey, "Resolution ");
    fill(s.bitDepthKey, "BitDepth ");
    fill(s.compressionKey, "Compression ");
}
