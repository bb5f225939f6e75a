// Module keys: lower-casing and comparison under the key-case setting.
#pragma once

#include <cstdint>
#include <string>

// ASCII letters lower-cased; the second byte of a two-byte GBK character is left alone.
inline std::string LowerUpdateKey(std::string key)
{
    for (size_t i = 0; i < key.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        if (c >= 0x81 && c <= 0xFE) {
            ++i;  // a GBK pair
        } else if (c >= 'A' && c <= 'Z') {
            key[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

// Same characters, letters compared lower-cased when ignoreCase is set; an empty key equals nothing.
inline bool UpdateKeyEquals(const std::string& a, const std::string& b, int32_t ignoreCase)
{
    if (a.empty() || b.empty()) {
        return false;
    }
    return ignoreCase != 0 ? LowerUpdateKey(a) == LowerUpdateKey(b) : a == b;
}
