// The cursor with which every message body is written and read.
#include "BinaryStream.h"

void CBinaryStream::Overrun(int32_t code)
{
    throw biosexception{code};
}

void CBinaryStream::ReadInt32(int32_t* target)
{
    ReadValue(target);
}

void CBinaryStream::WriteString(const char* text)
{
    WriteString(text, std::strlen(text));
}

void CBinaryStream::WriteString(const char* text, size_t length)
{
    Need(1, 2);
    if (length <= 254) {
        *cur++ = static_cast<uint8_t>(length);
    } else {
        *cur++ = 0xFF;
        if (length <= 65533) {
            WriteValue(static_cast<uint16_t>(length));
        } else {
            WriteValue(static_cast<uint16_t>(0xFFFF));
            WriteValue(static_cast<uint32_t>(length));
        }
    }
    Write(text, length);  // too little room throws after the prefix, as peers expect
}

void CBinaryStream::ReadString(char* target, size_t capacity)
{
    if (capacity == 0)
        throw agproexception{2};
    target[capacity - 1] = '\0';
    Need(1, 1);
    uint8_t* mark = cur;  // a failed read leaves the cursor where it was
    try {
        uint32_t length = *cur++;
        if (length == 255) {
            length = ReadValue<uint16_t>();
            if (length > 65533)
                length = ReadValue<uint32_t>();
        }
        if (length >= capacity)
            throw agproexception{2};
        ReadTextBody(target, length);
    } catch (...) {
        cur = mark;
        throw;
    }
}

void CBinaryStream::ReadTextBody(char* target, uint32_t length)
{
    ReadText(target, length);
    target[length] = '\0';  // also ends a shorter text in a reused buffer
}
