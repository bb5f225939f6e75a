// Byte helpers of the regular-expression engine: ASCII case and word bytes.
#pragma once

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
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
        || byte == '_';
}

#include <cstdint>
#include <string>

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
