// Encodes and decodes one record through its writer and reader, for the record tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/stream/BinaryStream.h"

template <typename Record> using WriteFn = CBinaryStream& (*)(CBinaryStream&, const Record&);
template <typename Record> using ReadFn = CBinaryStream& (*)(CBinaryStream&, Record&);

// The body the writer produces, from a buffer far larger than any message.
template <typename Record> std::vector<uint8_t> Encode(WriteFn<Record> write, const Record& record)
{
    std::vector<uint8_t> buffer(65536);
    CBinaryStream stream(false);
    stream.Attach(buffer.data(), buffer.size(), CBinaryStream::MODE_WRITE);
    write(stream, record);
    buffer.resize(stream.Written());
    return buffer;
}

// Reads the record from a heap buffer of exactly the body's size, so that a read past its end
// shows under AddressSanitizer. left, when given, receives the bytes the reader did not take.
template <typename Record>
std::unique_ptr<Record> Decode(ReadFn<Record> read, const std::vector<uint8_t>& body, size_t* left = nullptr)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[body.size() ? body.size() : 1]);
    if (!body.empty())
        std::memcpy(exact.get(), body.data(), body.size());
    auto record = std::make_unique<Record>();
    std::memset(static_cast<void*>(record.get()), 0xA5, sizeof(Record));  // the reader must clear it
    CBinaryStream stream(false);
    stream.Attach(exact.get(), body.size());
    read(stream, *record);
    if (left)
        *left = stream.Remaining();
    return record;
}

// Fills a record with distinct bytes, so that every integer field holds its own value.
template <typename Record> void Pattern(Record& record, uint8_t seed = 11)
{
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
    for (size_t i = 0; i < sizeof(Record); ++i)
        bytes[i] = uint8_t(i * 37 + seed);
}

// Puts a text of length characters into an array (letters that vary with the position).
template <size_t N> void Text(char (&array)[N], size_t length, char first = 'a')
{
    for (size_t i = 0; i < length && i < N - 1; ++i)
        array[i] = char(first + i % 26);
    array[length < N ? length : N - 1] = '\0';
}
