// Turns the bytes of a pattern into tokens for the compiler, with a window of four tokens.
#include "RegexTokenizer.h"

#include <cstring>

#include "RegexBytes.h"
#include "RegexMatcher.h"

void CRegexTokenizer::Start(const char* pattern, int32_t length, uint32_t flags)
{
    m_pattern = pattern;
    m_length = length;
    m_scan = 0;
    m_depth = 0;
    m_extended = (flags & REGEX_EXTENDED) != 0;
    m_quoting = false;
    m_transform = CASE_NONE;
    m_afterOpen = false;
    m_afterOpenColon = false;
    for (RegexToken& token : m_window) {
        token = RegexToken{};
    }
    // Three calls put the first three tokens in slots 1 to 3; slot 0 stays blank until the next
    // Advance.
    for (int i = 0; i < 3; ++i) {
        Advance();
    }
}

void CRegexTokenizer::Advance()
{
    m_window[0] = m_window[1];
    m_window[1] = m_window[2];
    m_window[2] = m_window[3];
    m_window[3] = Scan();
}

RegexToken CRegexTokenizer::Scan()
{
    RegexToken token;
    while (!ScanOne(token)) {}
    bool open = token.Is('[');
    // Uses m_afterOpen from the previous token, so it must run before the next line overwrites it.
    // In "[[:^" the second '[' sets one flag, the ':' the other, and the '^' becomes special.
    m_afterOpenColon = m_afterOpen && token.Is(':');
    m_afterOpen = open;
    return token;
}

bool CRegexTokenizer::ScanOne(RegexToken& token)
{
    // The end token is a special byte 0 of length 0; a zero byte in the pattern comes out as not
    // special, so the two stay distinct.
    token = RegexToken{0, true, m_scan, 0};
    if (m_scan >= m_length) {
        return true;  // the end token, again and again
    }
    unsigned char c = static_cast<unsigned char>(m_pattern[m_scan]);
    if (m_quoting) {
        // Within a quote only \E has a meaning; any other backslash is a literal byte.
        if (c == '\\' && m_scan + 1 < m_length && m_pattern[m_scan + 1] == 'E') {
            m_quoting = false;
            m_scan += 2;
            return false;
        }
        token.byte = m_transform == CASE_LOWER ? RegexLower(c) : m_transform == CASE_UPPER ? RegexUpper(c) : c;
        token.special = false;
        token.len = 1;
        ++m_scan;
        return true;
    }
    if (m_extended && ((c >= 9 && c <= 13) || c == ' ')) {
        ++m_scan;
        return false;
    }
    if (m_extended && c == '#') {
        // Stops before the line break, which the whitespace test above drops on the next call.
        while (m_scan < m_length && m_pattern[m_scan] != '\r' && m_pattern[m_scan] != '\n') {
            ++m_scan;
        }
        return false;
    }
    if (c == '(' && m_scan + 2 < m_length && m_pattern[m_scan + 1] == '?' && m_pattern[m_scan + 2] == '#') {
        // A comment without ')' runs to the end of the pattern, and the next call gives the end
        // token.
        while (m_scan < m_length && m_pattern[m_scan] != ')') {
            ++m_scan;
        }
        if (m_scan < m_length) {
            ++m_scan;
        }
        return false;
    }
    if (c == '\\') {
        return ScanEscape(token);
    }
    token.byte = c;
    token.len = 1;
    ++m_scan;
    if (m_depth > 0) {
        ScanClassByte(token);
    } else {
        // strchr also finds the terminating zero, so c == 0 has to be ruled out first. A ']'
        // outside a class is an ordinary byte.
        token.special = c != 0 && std::strchr("$()*+.?[^{|}", c) != nullptr;
        if (c == '[') {
            ++m_depth;
        }
    }
    return true;
}

void CRegexTokenizer::ScanClassByte(RegexToken& token)
{
    switch (token.byte) {
    case '[':
        // m_scan is already past the '[', so this looks at the byte after it. Each special '['
        // raises the depth that a ']' lowers: "[[:alpha:]]" goes 1, 2, 1, 0.
        token.special = m_scan < m_length && m_pattern[m_scan] == ':';
        if (token.special) {
            ++m_depth;
        }
        break;
    case ']':
        token.special = true;
        --m_depth;
        break;
    case '-':
        token.special = true;
        break;
    case ':':
        // Only the colon right after a special '[' counts; the closing one in "alpha:" is an
        // ordinary byte and so can stay part of the name.
        token.special = m_afterOpen;
        break;
    case '^':
        token.special = m_afterOpen || m_afterOpenColon;
        break;
    default:
        token.special = false;
        break;
    }
}

bool CRegexTokenizer::ScanEscape(RegexToken& token)
{
    // A backslash that ends the pattern stands for itself.
    if (m_scan + 1 >= m_length) {
        token = RegexToken{'\\', false, m_scan, 1};
        ++m_scan;
        return true;
    }
    unsigned char e = static_cast<unsigned char>(m_pattern[m_scan + 1]);
    token.len = 2;
    token.special = false;
    if (e >= '0' && e <= '9') {
        token.byte = '\\';  // a special backslash; the digits follow as ordinary tokens
        token.special = true;
        token.len = 1;
        ++m_scan;
        return true;
    }
    m_scan += 2;
    switch (e) {
    case 'A':
    case 'B':
    case 'D':
    case 'S':
    case 'W':
    case 'Z':
    case 'd':
    case 'g':
    case 'k':
    case 's':
    case 'w':
    case 'z':
        token.byte = e;
        token.special = true;
        return true;
    case 'G':
        token.byte = e;
        token.special = true;
        return m_depth == 0;  // dropped inside a class
    case 'b':
        // Inside a class \b is the backspace byte, outside it a special token.
        token.byte = m_depth > 0 ? 8 : 'b';
        token.special = m_depth == 0;
        return true;
    case 'a':
        token.byte = 7;
        return true;
    case 'e':
        token.byte = 27;
        return true;
    case 'f':
        token.byte = 12;
        return true;
    case 'n':
        token.byte = 10;
        return true;
    case 'r':
        token.byte = 13;
        return true;
    case 't':
        token.byte = 9;
        return true;
    case 'v':
        token.byte = 11;
        return true;
    case 'x':
        return ScanHex(token, 2);
    case 'u':
        return ScanHex(token, 4);
    case 'Q':
    case 'L':
    case 'U':
        // One \E ends any of the three modes, and a new one replaces the transform.
        m_quoting = true;
        m_transform = e == 'L' ? CASE_LOWER : e == 'U' ? CASE_UPPER : CASE_NONE;
        return false;
    // An \E with no quote open is dropped.
    case 'E':
        return false;
    default:
        token.byte = e;
        return true;
    }
}

int32_t CRegexTokenizer::HexDigit(int32_t position) const
{
    // The end of the pattern counts as no digit, so callers need no bounds check of their own.
    if (position >= m_length) {
        return -1;
    }
    char c = m_pattern[position];
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool CRegexTokenizer::ScanHex(RegexToken& token, int32_t maxDigits)
{
    // m_scan is just past the letter, which becomes the token when no digit follows: \xg gives
    // 'x', then 'g'.
    unsigned char letter = static_cast<unsigned char>(m_pattern[m_scan - 1]);
    uint32_t value = 0;
    if (m_scan < m_length && m_pattern[m_scan] == '{') {
        ++m_scan;
        // Eight digits fill the 32 bits of value; whatever else stands before '}' is skipped
        // below.
        for (int32_t i = 0; i < 8 && HexDigit(m_scan) >= 0; ++i) {
            value = value * 16 + static_cast<uint32_t>(HexDigit(m_scan++));
        }
        while (m_scan < m_length && m_pattern[m_scan] != '}') {
            ++m_scan;
        }
        if (m_scan < m_length) {
            ++m_scan;
        }
        // Only the low byte is kept, so \x{141} gives 0x41.
        token.byte = static_cast<unsigned char>(value & 0xFF);
    } else {
        int32_t digits = 0;
        while (digits < maxDigits && HexDigit(m_scan) >= 0) {
            value = value * 16 + static_cast<uint32_t>(HexDigit(m_scan++));
            ++digits;
        }
        token.byte = digits == 0 ? letter : static_cast<unsigned char>(value & 0xFF);
    }
    // pos is at the backslash, so the length covers the whole escape: 4 for \x41.
    token.len = m_scan - token.pos;
    return true;
}
