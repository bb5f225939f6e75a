// Writes BMP files: the skin's plain 24-bit pieces and strips, and pictures of any depth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels row by row from the top. For 1, 4 and 8 bits a pixel they are palette indexes; for
// 16 bits raw 16-bit values (5-5-5, or 5-6-5 with bitfields565); for 24 and 32 bits 0xAARRGGBB
// (the alpha byte is written only at 32 bits). Palette entries are 0x00RRGGBB.
struct BmpImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> palette;
    bool bitfields565 = false;
};

// The bytes of the file (rows stored bottom-up, as usual); empty for a size, depth or pixel
// count that does not fit.
std::string MakeBmp(const BmpImage& image);
// A picture of one colour (0x00RRGGBB) at 24 or 32 bits.
BmpImage SolidBmp(int width, int height, uint32_t rgb, int bitsPerPixel = 24);
// Pixels are 0x00RRGGBB, row by row from the top; false when the file cannot be written.
bool WriteBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
