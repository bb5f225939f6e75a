// The test hall's own writer and reader of message bodies (little-endian, length-prefixed texts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hallsim {

// Not thread-safe. Builds a body field by field, apart from the production record writers.
class BodyWriter {
public:
    BodyWriter& I8(int8_t value) { return Put(&value, 1); }
    BodyWriter& U8(uint8_t value) { return Put(&value, 1); }
    BodyWriter& I16(int16_t value) { return Put(&value, 2); }
    BodyWriter& U16(uint16_t value) { return Put(&value, 2); }
    BodyWriter& I32(int32_t value) { return Put(&value, 4); }
    // A length prefix (one byte up to 254, else 0xFF and 16 bits, else 0xFF, 0xFFFF and 32 bits),
    // then the bytes without a terminator.
    BodyWriter& Text(const std::string& text);
    BodyWriter& Bytes(const void* bytes, size_t length) { return Put(bytes, length); }
    const std::vector<uint8_t>& Data() const { return m_data; }
    size_t Size() const { return m_data.size(); }

private:
    BodyWriter& Put(const void* bytes, size_t length);

    std::vector<uint8_t> m_data;
};

// Not thread-safe. Reads fields in order; a read past the end gives 0 or an empty text and
// clears Ok, so that a test can check the whole decode at once.
class BodyReader {
public:
    explicit BodyReader(const std::vector<uint8_t>& body) : m_body(body) {}

    int8_t I8() { return Get<int8_t>(); }
    uint8_t U8() { return Get<uint8_t>(); }
    int16_t I16() { return Get<int16_t>(); }
    uint16_t U16() { return Get<uint16_t>(); }
    int32_t I32() { return Get<int32_t>(); }
    std::string Text();
    std::vector<uint8_t> Bytes(size_t length);
    bool Ok() const { return m_ok; }
    size_t Left() const { return m_body.size() - m_pos; }
    // Every byte read and nothing left over.
    bool Done() const { return m_ok && Left() == 0; }

private:
    template <typename T> T Get()
    {
        T value{};
        Take(&value, sizeof value);
        return value;
    }
    bool Take(void* target, size_t length);

    const std::vector<uint8_t>& m_body;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace hallsim
