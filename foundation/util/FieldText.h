// The text of a fixed-size record field, which its writer may have left without a terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The bytes of the field up to its first zero, never past its size.
inline std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

inline std::string FieldText(const uint8_t* field, size_t size)
{
    return FieldText(reinterpret_cast<const char*>(field), size);
}

template <size_t N> std::string FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}
