// Writes small BMP files of any bit depth for tests.
#include "BmpWriter.h"

namespace {
void Put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first, so the file is little-endian on any host: 0x11223344 goes out as 44 33 22 11.
void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
}  // namespace

std::string MakeBmp(const BmpImage& image)
{
    const int bpp = image.bitsPerPixel;
    // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32
    // = 3 words, so 12 bytes.
    const uint32_t stride = ((static_cast<uint32_t>(image.width) * bpp + 31) / 32) * 4;
    const uint32_t masks = image.bitfields565 ? 12 : 0;
    // Four bytes for each of the 2^bpp colours: 8 bytes at 1 bit, 1024 at 8. The offset counts
    // them, so the loop below must write exactly this many.
    const uint32_t paletteBytes = bpp <= 8 ? 4u << bpp : 0;
    const uint32_t offset = 14 + 40 + masks + paletteBytes;
    const uint32_t size = offset + stride * static_cast<uint32_t>(image.height);
    std::string out;
    out += "BM";
    Put32(out, size);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(image.width));
    Put32(out, static_cast<uint32_t>(image.height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bpp));
    Put32(out, image.bitfields565 ? 3 : 0);
    Put32(out, stride * static_cast<uint32_t>(image.height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    if (image.bitfields565) {
        Put32(out, 0xF800);
        Put32(out, 0x07E0);
        Put32(out, 0x001F);
    }
    // Missing colours are written as black and surplus ones dropped, which keeps the pixel data at
    // the offset.
    for (uint32_t i = 0; i < paletteBytes / 4; ++i)
        Put32(out, i < image.palette.size() ? image.palette[i] & 0xFFFFFF : 0);
    // A positive height means the bottom row comes first in the file; image.pixels starts with the
    // top row and must hold width * height values.
    for (int row = image.height - 1; row >= 0; --row) {
        std::string line(stride, '\0');
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.pixels[static_cast<size_t>(row) * image.width + x];
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                int perByte = 8 / bpp;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. A value must fit in bpp bits, or it spills into its neighbour's.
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
        out += line;
    }
    return out;
}

// The value goes into each pixel unconverted, so at 8 bits or fewer it is a palette index, not a
// colour.
BmpImage SolidBmp(int width, int height, uint32_t rgb, int bitsPerPixel)
{
    BmpImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bitsPerPixel;
    image.pixels.assign(static_cast<size_t>(width) * height, rgb);
    return image;
}
