// Picture files from outside read within bounds: the file first, then the size its header gives.
#include "PictureFile.h"

#include "foundation/util/FileUtil.h"

#include <QBuffer>
#include <QImageReader>

QImage ReadPictureFile(const std::string& nativePath)
{
    std::string bytes;
    if (!ReadRegularFile(nativePath, kMaxPictureFileBytes, &bytes))
        return QImage();
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || static_cast<int64_t>(size.width()) * size.height() > kMaxPicturePixels)
        return QImage();
    return reader.read();
}
