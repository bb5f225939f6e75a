// Writes plain 24-bit BMP files, the format of the skin's frame pieces and strips.
#include "BmpFile.h"

#include <fstream>

namespace {
// Builds the whole BMP file in memory, 54 bytes of headers and then the rows from the bottom up,
// and writes it in one go. The helpers append numbers low byte first, as the format wants,
// whatever the machine's own order.
void Put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
}  // namespace

bool WriteBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    // The size check keeps the loop below from reading past the end of pixels.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height)
        return false;
    // A width of 10 needs 30 bytes, and (30 + 3) & ~3 gives 32.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;  // rows are 4-byte aligned
    const uint32_t imageSize = stride * static_cast<uint32_t>(height);
    std::string out;
    out += "BM";
    Put32(out, 54 + imageSize);
    Put32(out, 0);
    Put32(out, 54);  // pixels follow the two headers
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));  // positive: rows stored bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // uncompressed
    Put32(out, imageSize);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        size_t rowStart = out.size();
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            out.push_back(static_cast<char>(p & 0xFF));
            out.push_back(static_cast<char>((p >> 8) & 0xFF));
            out.push_back(static_cast<char>((p >> 16) & 0xFF));
        }
        // Fills the row up to the stride, 2 zero bytes for a width of 10.
        out.append(stride - (out.size() - rowStart), '\0');
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // This is also false when the file could not be opened.
    return static_cast<bool>(file);
}
