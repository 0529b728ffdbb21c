#include "SharedState.h"

namespace {
void fill(QString &field, const char *fallback)
{
    if (field.isEmpty())
        field = QString::fromLatin1(fallback);
}
} // namespace

void StandardOptionen(SharedState &s)
{
    fill(s.BatchFileType, "TGA");
    fill(s.BatchAspectRatio, "3x4");
    fill(s.BatchResolution, "640x480");
    fill(s.BatchBitDepth, "32 - bits(RGBA)");
    fill(s.BatchCompression, "On");
    fill(s.BatchFileTypeText, "FileType ");
    fill(s.BatchAspectRatioText, "AspectRatio ");
    fill(s.BatchResolutionText, "Resolution ");
    fill(s.BatchBitDepthText, "BitDepth ");
    fill(s.BatchCompressionText, "Compression ");
}
