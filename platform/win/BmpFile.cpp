// Reading BMP files into bitmaps, keeping the file's bit depth.
#include "BmpFile.h"

#include "PictureFile.h"

#include "foundation/util/FileUtil.h"

#include <cstring>
#include <vector>

namespace {
// Decodes BMP data into a 32-bit QImage and wraps it in a bitmap handle that still carries the
// file's depth. ReadBmpFile loads the file under a size cap and passes the bytes to ReadBmpBytes,
// which checks the headers, gathers the channel masks and palette, and has ConvertRow translate
// one row at a time. Sizes and offsets from the file are checked against the data before the
// pixels are read, and a failed check gives null.
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

// Builds the value low byte first. The step through uint8_t stops a negative char from spreading
// its sign over the higher bytes. There is no bounds check, so callers must know that at + 4 lies
// within the data.
uint32_t Read32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
        static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
        static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
        static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t Read16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// One channel of a bit-field pixel, widened to 8 bits.
int Channel(uint32_t pixel, uint32_t mask)
{
    // An empty mask has no set bit, so the search for the lowest one below would never find its
    // end.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    int bits = 0;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1))
        ++bits;
    uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8)
        return static_cast<int>(value >> (bits - 8));
    // Repeat the high bits into the low ones, as the display does.
    uint32_t wide = value << (8 - bits);
    // A 5-bit value 22 (10110) starts as 10110000; shifted by 5 it adds 101, giving 10110101, or
    // 181. Full intensity 31 thus becomes 255, not 248.
    for (int filled = bits; filled < 8; filled += bits)
        wide |= value << (8 - bits) >> filled;
    return static_cast<int>(wide & 0xFF);
}

// One row of the file's pixels as 32-bit pixels; the depth is chosen once a row, not per pixel.
void ConvertRow(const uint8_t* src, QRgb* dst, int32_t width, int bpp, uint32_t compression, const uint32_t* masks,
                const std::vector<QRgb>& palette)
{
    switch (bpp) {
    case 1:
    case 4:
    case 8: {
        const int perByte = 8 / bpp;
        const unsigned valueMask = (1u << bpp) - 1;
        for (int32_t x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits: at 4 bits a pixel, x = 0 shifts by 4
            // and x = 1 by 0.
            const int shift = 8 - bpp * (x % perByte + 1);
            const unsigned index = (src[x / perByte] >> shift) & valueMask;
            // A file may declare fewer colours than its depth can index; indexes past the palette
            // come out black.
            dst[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
        }
        break;
    }
    case 16:
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = src[2 * x] | (src[2 * x + 1] << 8);
            dst[x] = qRgb(Channel(p, masks[0]), Channel(p, masks[1]), Channel(p, masks[2]));
        }
        break;
    case 24:
        for (int32_t x = 0; x < width; ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
        break;
    case 32:
        if (compression != kBiBitfields) {
            // On a little-endian machine the file's blue, green, red and fourth bytes already have
            // the layout of a QRgb.
            std::memcpy(dst, src, 4 * static_cast<size_t>(width));
            break;
        }
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, src + 4 * x, 4);
            // Alpha is the top byte, whatever the three colour masks cover.
            dst[x] = qRgba(Channel(p, masks[0]), Channel(p, masks[1]), Channel(p, masks[2]), p >> 24);
        }
        break;
    }
}
}  // namespace

HBITMAP ReadBmpFile(const std::string& nativePath)
{
    std::string bytes;
    if (!ReadRegularFile(nativePath, kMaxPictureFileBytes, &bytes))
        return nullptr;
    return ReadBmpBytes(bytes);
}

HBITMAP ReadBmpBytes(const std::string& b)
{
    if (b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M')
        return nullptr;
    const uint32_t dataOffset = Read32(b, 10);
    const uint32_t headerSize = Read32(b, 14);
    // Added in 64 bits, since a header size near the 32-bit limit would wrap round and pass.
    if (headerSize < 40 || 14 + static_cast<uint64_t>(headerSize) > b.size())
        return nullptr;
    const int32_t width = static_cast<int32_t>(Read32(b, 18));
    const int32_t rawHeight = static_cast<int32_t>(Read32(b, 22));
    const int bpp = Read16(b, 28);
    const uint32_t compression = Read32(b, 30);
    uint32_t colorsUsed = Read32(b, 46);
    // INT32_MIN is refused because it has no positive counterpart, and the negation below would
    // overflow.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        return nullptr;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (static_cast<int64_t>(width) * height > kMaxPicturePixels)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    if (compression != kBiRgb && !(compression == kBiBitfields && (bpp == 16 || bpp == 32)))
        return nullptr;

    // Masks of the bit-field forms follow the 40-byte header (or sit inside a longer one).
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    size_t tableAt = 14 + headerSize;
    if (compression == kBiBitfields) {
        size_t at = 14 + 40;
        if (at + 12 > b.size())
            return nullptr;
        for (int i = 0; i < 3; ++i)
            masks[i] = Read32(b, at + 4 * i);
        if (headerSize == 40)
            tableAt += 12;
    }
    std::vector<QRgb> palette;
    if (bpp <= 8) {
        // Zero means the full palette for the depth, so 16 entries at 4 bits.
        uint32_t entries = colorsUsed ? colorsUsed : (1u << bpp);
        if (entries > 256 || tableAt + 4ull * entries > b.size())
            return nullptr;
        for (uint32_t i = 0; i < entries; ++i) {
            size_t at = tableAt + 4 * i;
            palette.push_back(
                qRgb(static_cast<uint8_t>(b[at + 2]), static_cast<uint8_t>(b[at + 1]), static_cast<uint8_t>(b[at])));
        }
    }
    // Rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes, and (72 + 31) / 32 * 4 gives
    // 12.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (dataOffset > b.size() || stride * height > b.size() - dataOffset)
        return nullptr;

    // 32-bit pixels keep their fourth byte; all others are opaque.
    QImage image(width, height, bpp == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    for (int32_t row = 0; row < height; ++row) {
        // A positive height means the rows are stored bottom first: with height 10, image row 0
        // comes from file row 9.
        const auto* src = reinterpret_cast<const uint8_t*>(b.data()) + dataOffset +
            stride * static_cast<uint64_t>(topDown ? row : height - 1 - row);
        ConvertRow(src, reinterpret_cast<QRgb*>(image.scanLine(row)), width, bpp, compression, masks, palette);
    }
    return CreateBitmapFromImage(std::move(image), bpp);
}
