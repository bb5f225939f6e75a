// Writes cursor files: a still cursor (.cur) and an animated one (.ani) of 32-bit frames.
#include "CursorFile.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstdint>

namespace {

void PutDword(std::string& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);  // little-endian, as the files are
}

// A RIFF chunk: its id, its length and its body, padded to an even length.
void AppendChunk(std::string& into, const char* id, const std::string& body)
{
    into.append(id, 4);
    PutDword(into, static_cast<uint32_t>(body.size()));
    into += body;
    if (body.size() & 1)
        into += '\0';
}

}  // namespace

std::string MakeCursorFile(const QImage& picture, int hotX, int hotY)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    if (!writer.write(picture.convertToFormat(QImage::Format_ARGB32)))
        return {};
    std::string bytes = buffer.data().toStdString();
    if (bytes.size() < 22)
        return {};
    // An icon file becomes a cursor file: type 2, and the hot spot where the icon keeps its
    // planes and depth.
    bytes[2] = 2;
    bytes[10] = static_cast<char>(hotX & 0xFF);
    bytes[11] = static_cast<char>(hotX >> 8);
    bytes[12] = static_cast<char>(hotY & 0xFF);
    bytes[13] = static_cast<char>(hotY >> 8);
    return bytes;
}

std::string MakeAnimatedCursorFile(const std::vector<QImage>& frames, int hotX, int hotY, int jiffies)
{
    if (frames.empty())
        return {};
    std::string list = "fram";
    for (const QImage& frame : frames) {
        const std::string cursor = MakeCursorFile(frame, hotX, hotY);
        if (cursor.empty())
            return {};
        AppendChunk(list, "icon", cursor);
    }
    const uint32_t count = static_cast<uint32_t>(frames.size());
    std::string header;
    // Header size, frames, steps, width, height, bits, planes, default rate, flags (1: the frames
    // are cursor files; no sequence chunk, so the steps are the frames in order).
    for (uint32_t value : {36u, count, count, 0u, 0u, 0u, 0u, static_cast<uint32_t>(jiffies), 1u})
        PutDword(header, value);
    std::string body = "ACON";
    AppendChunk(body, "anih", header);
    AppendChunk(body, "LIST", list);
    std::string file;
    AppendChunk(file, "RIFF", body);
    return file;
}
