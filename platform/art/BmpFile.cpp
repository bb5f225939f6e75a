// Writes BMP files: the skin's plain 24-bit pieces and strips, and pictures of any depth.
#include "BmpFile.h"

#include <algorithm>
#include <fstream>

namespace {
// Packs a picture into the bytes of a BMP file: file header, 40-byte info header, optional colour
// masks, palette, then the rows. MakeBmp checks the picture with Fits, works out the sizes and
// appends each part through Put16 and Put32, low byte first; PackRow supplies the padded rows. The
// offset and file size go out before the data, so they must agree with what is appended later.
void Put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The pixel count must match exactly, because PackRow indexes the pixels without a check of its
// own.
bool Fits(const BmpImage& image)
{
    const int bpp = image.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    return image.width > 0 && image.height > 0 &&
        image.pixels.size() == static_cast<size_t>(image.width) * image.height;
}

// One row of pixels in the file's layout, padded to 4 bytes.
std::string PackRow(const BmpImage& image, int row, uint32_t stride)
{
    const int bpp = image.bitsPerPixel;
    std::string line(stride, '\0');
    for (int x = 0; x < image.width; ++x) {
        uint32_t p = image.pixels[static_cast<size_t>(row) * image.width + x];
        switch (bpp) {
        case 1:
        case 4:
        case 8: {
            int perByte = 8 / bpp;
            // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
            // 0. The index is not masked, so it must fit the depth.
            int shift = 8 - bpp * (x % perByte + 1);
            line[x / perByte] = static_cast<char>(line[x / perByte] | (p << shift));
            break;
        }
        case 16:
            line[2 * x] = static_cast<char>(p & 0xFF);
            line[2 * x + 1] = static_cast<char>((p >> 8) & 0xFF);
            break;
        case 24:
            line[3 * x] = static_cast<char>(p & 0xFF);
            line[3 * x + 1] = static_cast<char>((p >> 8) & 0xFF);
            line[3 * x + 2] = static_cast<char>((p >> 16) & 0xFF);
            break;
        case 32:
            for (int i = 0; i < 4; ++i)
                line[4 * x + i] = static_cast<char>((p >> (8 * i)) & 0xFF);
            break;
        }
    }
    return line;
}
}  // namespace

std::string MakeBmp(const BmpImage& image)
{
    if (!Fits(image))
        return std::string();
    const int bpp = image.bitsPerPixel;
    // Rounds a row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    const uint32_t stride = ((static_cast<uint32_t>(image.width) * bpp + 31) / 32) * 4;
    const uint32_t masks = image.bitfields565 ? 12 : 0;
    const uint32_t paletteBytes = bpp <= 8 ? 4u << bpp : 0;
    const uint32_t offset = 14 + 40 + masks + paletteBytes;  // pixels follow headers and table
    const uint32_t imageSize = stride * static_cast<uint32_t>(image.height);
    std::string out;
    out += "BM";
    Put32(out, offset + imageSize);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(image.width));
    Put32(out, static_cast<uint32_t>(image.height));  // positive: rows stored bottom-up
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bpp));
    Put32(out, image.bitfields565 ? 3 : 0);  // bit fields, or uncompressed
    Put32(out, imageSize);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    if (image.bitfields565) {
        Put32(out, 0xF800);
        Put32(out, 0x07E0);
        Put32(out, 0x001F);
    }
    // The header's colour count of 0 promises a full table, so a short palette is filled up with
    // black: always 256 entries at 8 bits.
    for (uint32_t i = 0; i < paletteBytes / 4; ++i)
        Put32(out, i < image.palette.size() ? image.palette[i] & 0xFFFFFF : 0);
    for (int row = image.height - 1; row >= 0; --row)
        out += PackRow(image, row, stride);
    return out;
}

BmpImage SolidBmp(int width, int height, uint32_t rgb, int bitsPerPixel)
{
    BmpImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bitsPerPixel;
    // A negative size gives no pixels instead of a huge count, and Fits then refuses the picture.
    image.pixels.assign(static_cast<size_t>(std::max(0, width)) * std::max(0, height), rgb);
    return image;
}

bool WriteBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    BmpImage image;
    image.width = width;
    image.height = height;
    image.pixels = pixels;
    const std::string bytes = MakeBmp(image);
    if (bytes.empty())
        return false;
    // Opened only once the bytes exist, so a picture that does not fit leaves an existing file
    // untouched.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
