// Hand-built message bodies for the record tests, written without the production stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Appends little-endian integers and length-prefixed texts.
class WireBytes {
public:
    WireBytes& i8(int8_t value) { return Raw(&value, 1); }
    WireBytes& u8(uint8_t value) { return Raw(&value, 1); }
    WireBytes& i16(int16_t value) { return Little(uint16_t(value), 2); }
    WireBytes& u16(uint16_t value) { return Little(value, 2); }
    WireBytes& i32(int32_t value) { return Little(uint32_t(value), 4); }
    // A text with its one-byte length prefix (texts under 255 bytes), or 0xFF and a uint16 length.
    WireBytes& str(const std::string& text)
    {
        if (text.size() <= 254) {
            u8(uint8_t(text.size()));
        } else {
            u8(0xFF);
            u16(uint16_t(text.size()));
        }
        return Raw(text.data(), text.size());
    }
    WireBytes& Raw(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        return *this;
    }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    WireBytes& Little(uint32_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            m_bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }

    std::vector<uint8_t> m_bytes;
};
