// The small steps every record reader and writer is made of: texts, integers, counts, zero-fill.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/stream/BinaryStream.h"

namespace recordio {

// Fills a fixed-size record with zero bytes before it is read.
template <typename Record> void Zero(Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

// Writes the text of an array up to its terminator; an array without one gives its first N-1 bytes,
// so that the peer's reader of the same array size accepts it.
template <size_t N> void WriteText(CBinaryStream& stream, const char (&text)[N])
{
    stream.WriteString(text, strnlen(text, N - 1));
}

// Reads a text into an array; a text of N or more bytes is a decoding failure.
template <size_t N> void ReadText(CBinaryStream& stream, char (&text)[N])
{
    stream.ReadString(text, N);
}

template <typename... Values> void WriteInts(CBinaryStream& stream, const Values&... values)
{
    (stream.WriteValue(values), ...);
}

template <typename... Values> void ReadInts(CBinaryStream& stream, Values&... values)
{
    (stream.ReadValue(&values), ...);
}

// A count bounded by the record's capacity: above it a decoding failure, below 0 no entries.
template <typename Count> Count CheckCount(Count count, int32_t capacity)
{
    if (count > capacity)
        throw agproexception{2};
    return count < 0 ? Count(0) : count;
}

// A count that the reader or writer cuts to 0..capacity.
template <typename Count> Count CutCount(Count count, int32_t capacity)
{
    if (count < 0)
        return 0;
    return count > capacity ? Count(capacity) : count;
}

// A text field that the wire holds to Capacity bytes although its array is larger: read with
// that capacity, written cut to Capacity - 1 bytes. Made by Prefix<Capacity>(array).
template <size_t Capacity, typename Char> struct TextPrefix {
    Char* text;
};

template <size_t Capacity, typename Char, size_t N> TextPrefix<Capacity, Char> Prefix(Char (&text)[N])
{
    static_assert(Capacity > 0 && Capacity <= N);
    return {text};
}

// Reads each field given in wire order: integers in their width, texts into their arrays.
struct Reader {
    CBinaryStream& stream;

    template <typename... Fields> void operator()(Fields&&... fields) { (One(fields), ...); }
    template <typename T>
    requires std::is_arithmetic_v<T>
    void One(T& value) { stream.ReadValue(&value); }
    template <size_t N> void One(char (&text)[N]) { ReadText(stream, text); }
    template <size_t Capacity> void One(TextPrefix<Capacity, char> prefix) { stream.ReadString(prefix.text, Capacity); }
};

// Writes each field given in wire order; the counterpart of Reader.
struct Writer {
    CBinaryStream& stream;

    template <typename... Fields> void operator()(const Fields&... fields) { (One(fields), ...); }
    template <typename T>
    requires std::is_arithmetic_v<T>
    void One(const T& value) { stream.WriteValue(value); }
    template <size_t N> void One(const char (&text)[N]) { WriteText(stream, text); }
    template <size_t Capacity> void One(TextPrefix<Capacity, const char> prefix)
    {
        stream.WriteString(prefix.text, strnlen(prefix.text, Capacity - 1));
    }
};

// A record whose fields one function lists for both directions: fields(io, record).
template <typename Record, typename FieldList>
CBinaryStream& ReadRecord(CBinaryStream& stream, Record& record, FieldList fields)
{
    Zero(record);
    Reader reader{stream};
    fields(reader, record);
    return stream;
}

template <typename Record, typename FieldList>
CBinaryStream& WriteRecord(CBinaryStream& stream, const Record& record, FieldList fields)
{
    Writer writer{stream};
    fields(writer, record);
    return stream;
}

}  // namespace recordio
