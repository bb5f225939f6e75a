// The test hall's own writer and reader of message bodies (little-endian, length-prefixed texts).
#include "SimBody.h"

#include <cstring>

namespace hallsim {

// Encodes and decodes message bodies as packed fields: each written field is appended through Put
// to one growing vector, and the reader walks a borrowed body, which must outlive it, with a
// position that only moves forward. Fields carry no tags, so they must be read in the order and
// widths they were written.
BodyWriter& BodyWriter::Put(const void* bytes, size_t length)
{
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    m_data.insert(m_data.end(), begin, begin + length);
    return *this;
}

BodyWriter& BodyWriter::Text(const std::string& text)
{
    // 255 is the escape mark, so 254 is the longest one-byte length. A text of 300 bytes starts FF
    // 2C 01.
    if (text.size() <= 254) {
        U8(static_cast<uint8_t>(text.size()));
    } else if (text.size() <= 65533) {
        U8(0xFF);
        U16(static_cast<uint16_t>(text.size()));
    } else {
        U8(0xFF);
        U16(0xFFFF);
        uint32_t length = static_cast<uint32_t>(text.size());
        Put(&length, 4);
    }
    return Put(text.data(), text.size());
}

bool BodyReader::Take(void* target, size_t length)
{
    // One short read makes all later ones fail too, even those that would fit.
    if (!m_ok || Left() < length) {
        m_ok = false;
        std::memset(target, 0, length);
        return false;
    }
    std::memcpy(target, m_body.data() + m_pos, length);
    m_pos += length;
    return true;
}

std::string BodyReader::Text()
{
    size_t length = U8();
    if (length == 0xFF) {
        length = U16();
        if (length == 0xFFFF) {
            uint32_t wide = 0;
            Take(&wide, 4);
            length = wide;
        }
    }
    std::vector<uint8_t> bytes = Bytes(length);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> BodyReader::Bytes(size_t length)
{
    // Checked before the vector is built, so a huge announced length allocates nothing.
    if (!m_ok || Left() < length) {
        m_ok = false;
        return {};
    }
    std::vector<uint8_t> bytes(m_body.begin() + static_cast<std::ptrdiff_t>(m_pos),
                               m_body.begin() + static_cast<std::ptrdiff_t>(m_pos + length));
    m_pos += length;
    return bytes;
}

}  // namespace hallsim
