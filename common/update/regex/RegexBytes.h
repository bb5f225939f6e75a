// Byte helpers of the regular-expression engine: ASCII case, word bytes, byte runs and group numbers.
#pragma once

#include <cstdint>
#include <string>

inline unsigned char RegexLower(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

inline unsigned char RegexUpper(unsigned char byte)
{
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

// A-Z, a-z, 0-9 and the underscore.
inline bool RegexIsWordByte(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_';
}

// True when the count bytes at a and at b are equal, ASCII letters without regard to case when
// ignoreCase is set.
inline bool RegexSameBytes(const char* a, const char* b, int32_t count, bool ignoreCase)
{
    for (int32_t i = 0; i < count; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y && !(ignoreCase && RegexLower(x) == RegexLower(y))) {
            return false;
        }
    }
    return true;
}

// True for a number of one to three digits with blanks around; the value goes to *number.
inline bool RegexNumberText(const std::string& text, int32_t* number)
{
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos || last - first + 1 > 3) {
        return false;
    }
    int32_t value = 0;
    for (size_t i = first; i <= last; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    *number = value;
    return true;
}
