// Picture files from outside read within bounds: the file first, then the size its header gives.
#include "PictureFile.h"

#include "foundation/util/FileUtil.h"

#include <QBuffer>
#include <QImageReader>

#include <string_view>

namespace {

// The picture's format told by its first bytes, so that only its own reader is asked; empty for
// another.
QByteArray FormatOf(const std::string& bytes)
{
    static const struct {
        std::string_view magic;
        const char* format;
    } kFormats[] = {{"\x89PNG\r\n\x1A\n", "png"},
                    {"BM", "bmp"},
                    {"\xFF\xD8\xFF", "jpeg"},
                    {"GIF87a", "gif"},
                    {"GIF89a", "gif"},
                    {std::string_view("\0\0\1\0", 4), "ico"}};
    for (const auto& known : kFormats)
        if (std::string_view(bytes).substr(0, known.magic.size()) == known.magic)
            return known.format;
    return {};
}

}  // namespace

QImage ReadPictureFile(const std::string& nativePath)
{
    std::string bytes;
    if (!ReadRegularFile(nativePath, kMaxPictureFileBytes, &bytes))
        return QImage();
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    const QByteArray format = FormatOf(bytes);
    QImageReader reader(&buffer, format);
    // A reader left to guess loads every image plug-in to ask each about the format, even a
    // format of its own (PNG, BMP).
    if (!format.isEmpty())
        reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || static_cast<int64_t>(size.width()) * size.height() > kMaxPicturePixels)
        return QImage();
    return reader.read();
}
