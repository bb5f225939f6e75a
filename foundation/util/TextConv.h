// Conversions between UTF-8, UTF-16 ("wide") and the system code page GBK ("ANSI").
#pragma once

#include <cstddef>
#include <string>

// Every function converts exactly the given number of units (bytes for narrow texts, UTF-16
// units for wide ones): zero units inside the range are converted and kept. The output string
// is replaced. What cannot be converted becomes a default character, as the system conversions
// do: U+FFFD between UTF-8 and UTF-16, '?' to or from GBK (a lone GBK lead byte at the end of a
// text included).
// Safe from any thread: each thread keeps its own conversion handles.
void Utf8ToWide(const char* bytes, size_t length, std::u16string* out);
void WideToUtf8(const char16_t* units, size_t length, std::string* out);
void AnsiToWide(const char* bytes, size_t length, std::u16string* out);
void WideToAnsi(const char16_t* units, size_t length, std::string* out);
void Utf8ToAnsi(const char* bytes, size_t length, std::string* out);
void AnsiToUtf8(const char* bytes, size_t length, std::string* out);

// Convenience forms used across the tree: the whole string, embedded zeros included.
std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);

// The length of the longest start of the GBK text, at most limit bytes and before its terminator,
// that ends on a whole character: a cut there never leaves half a character behind.
size_t GbkPrefixLength(const char* text, size_t limit);
