// The cursor with which every message body is written and read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Thrown on an overrun. 1: a length prefix or text body is missing; 2: a write or a fixed-size
// read found too few bytes; 3: a key record announced more than 32 bytes.
struct biosexception {
    int32_t code;
};

// Thrown when a text does not fit its target (code 2).
struct agproexception {
    int32_t code;
};

// A plain value owned by one thread at a time. Nothing is ever written or read past `end`:
// every overrun throws and leaves `cur` where it was.
class CBinaryStream {
public:
    enum { MODE_READ = 1, MODE_WRITE = 2 };

    explicit CBinaryStream(bool swap = false) : m_swap(swap) {}

    // Points the stream at a buffer; cur starts at its first byte.
    void Attach(void* buffer, size_t size, int mode)
    {
        start = cur = static_cast<uint8_t*>(buffer);
        end = start + size;
        this->mode = mode;
    }
    void Attach(const void* buffer, size_t size) { Attach(const_cast<void*>(buffer), size, MODE_READ); }

    size_t Written() const { return static_cast<size_t>(cur - start); }
    size_t Remaining() const { return static_cast<size_t>(end - cur); }
    bool Swap() const { return m_swap; }

    void Write(const void* bytes, size_t count)
    {
        Need(count, 2);
        if (count)
            std::memcpy(cur, bytes, count);
        cur += count;
    }
    void WriteSwapped(const void* bytes, size_t count)
    {
        Need(count, 2);
        const uint8_t* source = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < count; ++i)
            cur[i] = source[count - 1 - i];
        cur += count;
    }
    void Read(void* target, size_t count)
    {
        Need(count, 2);
        if (count)
            std::memcpy(target, cur, count);
        cur += count;
    }
    void ReadSwapped(void* target, size_t count)
    {
        Need(count, 2);
        uint8_t* out = static_cast<uint8_t*>(target);
        for (size_t i = 0; i < count; ++i)
            out[i] = cur[count - 1 - i];
        cur += count;
    }
    // As Read, but a missing text body fails with code 1.
    void ReadText(void* target, size_t count)
    {
        Need(count, 1);
        if (count)
            std::memcpy(target, cur, count);
        cur += count;
    }
    void ReadInt32(int32_t* target);

    // Length-prefixed text without terminator; the length runs up to the text's terminator.
    void WriteString(const char* text);
    void WriteString(const char* text, size_t length);
    // Reads one text into a fixed buffer of capacity bytes, terminated after the text.
    void ReadString(char* target, size_t capacity);
    template <size_t N> void ReadString(char (&target)[N]) { ReadString(target, N); }

    // One integer field in its own width, byte-reversed when swap is set.
    template <typename T> void WriteValue(T value)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        if (m_swap)
            WriteSwapped(&value, sizeof(T));
        else
            Write(&value, sizeof(T));
    }
    template <typename T> void ReadValue(T* target)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        if (m_swap)
            ReadSwapped(target, sizeof(T));
        else
            Read(target, sizeof(T));
    }
    template <typename T> T ReadValue()
    {
        T value{};
        ReadValue(&value);
        return value;
    }

    uint8_t* start = nullptr;
    uint8_t* cur = nullptr;
    uint8_t* end = nullptr;
    int32_t mode = MODE_READ;

private:
    void Need(size_t count, int32_t code) const
    {
        if (__builtin_expect(Remaining() < count, 0))
            Overrun(code);
    }
    [[noreturn]] static void Overrun(int32_t code);
    void ReadTextBody(char* target, uint32_t length);

    bool m_swap;
};
