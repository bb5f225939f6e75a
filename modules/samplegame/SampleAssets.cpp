// Writes the sample game's frame pieces and sounds into its game folder at build time.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/skingen/BmpFile.h"

namespace {

// A piece of the frame: a vertical gradient of the frame's wood colour.
bool WritePiece(const std::string& path, int width, int height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int shade = 60 + 40 * y / (height > 1 ? height - 1 : 1);
            pixels[static_cast<size_t>(y * width + x)] = (static_cast<uint32_t>(shade + 40) << 16) |
                                                         (static_cast<uint32_t>(shade + 10) << 8) | 30u;
        }
    return WriteBmp24(path, width, height, pixels);
}

// A short mono 16-bit tone that fades out.
bool WriteTone(const std::string& path, double frequency, int milliseconds)
{
    const uint32_t rate = 22050, samples = rate * static_cast<uint32_t>(milliseconds) / 1000, bytes = samples * 2;
    std::ofstream file(path, std::ios::binary);
    auto put32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF", 4);
    put32(36 + bytes);
    file.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    file.write("data", 4);
    put32(bytes);
    for (uint32_t i = 0; i < samples; ++i) {
        const double fade = 1.0 - static_cast<double>(i) / samples;
        put16(static_cast<uint16_t>(static_cast<int16_t>(8000 * fade * std::sin(2 * M_PI * frequency * i / rate))));
    }
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sampleassets <game folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char* name;
        int width;
        int height;
    } pieces[] = {{"a1", 12, 32}, {"a2", 16, 32}, {"a3", 12, 32}, {"b1", 6, 16}, {"b3", 6, 16},
                  {"c1", 12, 10}, {"c2", 16, 10}, {"c3", 12, 10}, {"bg_m", 32, 32}};
    bool ok = true;
    for (const auto& piece : pieces)
        ok = WritePiece(folder + "/skin/" + piece.name + ".bmp", piece.width, piece.height) && ok;
    ok = WriteTone(folder + "/sound/move.wav", 660, 120) && ok;
    ok = WriteTone(folder + "/sound/end.wav", 440, 400) && ok;
    return ok ? 0 : 1;
}
