// Writes animated GIF files: frames of one size with their delays, looping for ever.
#include "GifFile.h"

#include <cstdint>
#include <map>

namespace {

// Builds the whole GIF in memory in two passes over the frames. The first gathers a shared palette
// and a map from colour to index; the second turns each frame's pixels into indexes, which
// Compress packs into LZW codes through a CodeWriter. Both passes force alpha to opaque, so that
// their lookups agree. The first frame's size serves for all.
constexpr int kDepth = 8;  // 256 colour codes
constexpr int kClearCode = 1 << kDepth;
constexpr int kMaxCode = 4095;

// Codes of variable width, low bits first, cut into blocks of at most 255 bytes.
class CodeWriter {
public:
    void Write(int code, int width)
    {
        // At most 7 bits wait here between calls, so a 12-bit code makes 19 and fits the 32.
        m_bits |= static_cast<uint32_t>(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            Byte(static_cast<char>(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray Finish()
    {
        if (m_count > 0)
            Byte(static_cast<char>(m_bits & 0xFF));
        Flush();
        m_out.append('\0');
        return m_out;
    }

private:
    void Byte(char byte)
    {
        m_block.append(byte);
        if (m_block.size() == 255)
            Flush();
    }
    void Flush()
    {
        // A block of length 0 would end the picture's data, and Finish can come right after a full
        // block.
        if (m_block.isEmpty())
            return;
        m_out.append(static_cast<char>(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    uint32_t m_bits = 0;
    int m_count = 0;
    QByteArray m_block;
    QByteArray m_out;
};

// LZW: the longest run already in the table goes out as one code, and that run plus the next pixel
// becomes a new entry. Pixels 5, 5, 5 give 256 (clear), 5, 258, 257 (end), as 258 was entered for
// the pair 5, 5.
QByteArray Compress(const std::vector<uint8_t>& indexes)
{
    CodeWriter out;
    int width = kDepth + 1;
    int last = kClearCode + 1;
    std::map<uint32_t, int> table;  // (prefix code << 8 | index) -> code
    out.Write(kClearCode, width);
    int prefix = indexes.empty() ? 0 : indexes[0];
    for (size_t i = 1; i < indexes.size(); ++i) {
        const uint32_t key = static_cast<uint32_t>(prefix) << 8 | indexes[i];
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.Write(prefix, width);
        table[key] = ++last;
        // A reader enters each code one step later, so the width grows only when the new entry
        // itself no longer fits: entry 512 moves it from 9 to 10 bits.
        if (last >= (1 << width))
            ++width;
        // The clear code still goes out at 12 bits, then both sides start afresh at 9. The pixel
        // at i is not lost: it becomes the next prefix.
        if (last == kMaxCode) {
            out.Write(kClearCode, width);
            table.clear();
            width = kDepth + 1;
            last = kClearCode + 1;
        }
        prefix = indexes[i];
    }
    out.Write(prefix, width);
    out.Write(kClearCode + 1, width);
    return out.Finish();
}

void Word(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

int Distance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

}  // namespace

QByteArray MakeAnimatedGif(const std::vector<GifFrame>& frames)
{
    if (frames.empty())
        return {};
    const int width = frames[0].picture.width(), height = frames[0].picture.height();
    std::vector<QRgb> palette;
    std::map<QRgb, uint8_t> index;
    for (const GifFrame& frame : frames)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb colour = frame.picture.pixel(x, y) | 0xFF000000;
                // The size is tested first, so a colour met after the table is full stays out of
                // the map and the index fits a byte.
                if (palette.size() < 256 && index.emplace(colour, static_cast<uint8_t>(palette.size())).second)
                    palette.push_back(colour);
            }
    palette.resize(256, 0xFF000000);

    QByteArray out("GIF89a");
    Word(out, width);
    Word(out, height);
    out.append(static_cast<char>(0xF7));  // a global table of 256 colours
    out.append('\0');
    out.append('\0');
    for (QRgb colour : palette) {
        out.append(static_cast<char>(qRed(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qBlue(colour)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);  // loop for ever
    Word(out, 0);
    out.append('\0');
    for (const GifFrame& frame : frames) {
        out.append("\x21\xF9\x04\x04", 4);  // leave the frame in place, no transparency
        Word(out, frame.delay);
        out.append('\0');
        out.append('\0');
        out.append('\x2C');
        Word(out, 0);
        Word(out, 0);
        Word(out, width);
        Word(out, height);
        out.append('\0');
        // Readers derive the clear code 256 and the first width of 9 bits from this 8.
        out.append(static_cast<char>(kDepth));
        std::vector<uint8_t> pixels;
        pixels.reserve(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb colour = frame.picture.pixel(x, y) | 0xFF000000;
                const auto found = index.find(colour);
                if (found != index.end()) {
                    pixels.push_back(found->second);
                    continue;
                }
                // Reached only with a full palette, so the black padding is never picked; of
                // equally near colours the lowest index wins.
                int best = 0;
                for (int i = 1; i < 256; ++i)
                    if (Distance(palette[static_cast<size_t>(i)], colour) <
                        Distance(palette[static_cast<size_t>(best)], colour))
                        best = i;
                pixels.push_back(static_cast<uint8_t>(best));
            }
        out.append(Compress(pixels));
    }
    out.append('\x3B');
    return out;
}
