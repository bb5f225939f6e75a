// Turns the bytes of a pattern into tokens for the compiler, with a window of four tokens.
#pragma once

#include <cstdint>

// One token: a byte, whether it is special, and where it stands in the pattern.
struct RegexToken {
    unsigned char byte = 0;
    bool special = false;
    int32_t pos = 0;
    int32_t len = 0;

    bool Is(char c) const { return special && byte == static_cast<unsigned char>(c); }
    bool IsOrdinary(char c) const { return !special && byte == static_cast<unsigned char>(c); }
    bool IsEnd() const { return special && byte == 0; }
};

// Used by one compile on the compiling thread.
class CRegexTokenizer {
public:
    // Starts on the pattern; only REGEX_EXTENDED of the flags matters here.
    void Start(const char* pattern, int32_t length, uint32_t flags);
    // Moves the window on by one token.
    void Advance();

    const RegexToken& Current() const { return m_window[1]; }
    const RegexToken& Next() const { return m_window[2]; }
    const RegexToken& After() const { return m_window[3]; }

private:
    enum CaseTransform { CASE_NONE, CASE_LOWER, CASE_UPPER };

    RegexToken Scan();
    // Reads one token at the scan position; false when the bytes there were dropped.
    bool ScanOne(RegexToken& token);
    bool ScanEscape(RegexToken& token);
    bool ScanHex(RegexToken& token, int32_t maxDigits);
    void ScanClassByte(RegexToken& token);
    int32_t HexDigit(int32_t position) const;

    const char* m_pattern = nullptr;
    int32_t m_length = 0;
    int32_t m_scan = 0;
    int32_t m_depth = 0;  // bracket depth
    bool m_extended = false;
    bool m_quoting = false;
    CaseTransform m_transform = CASE_NONE;
    bool m_afterOpen = false;  // the last token was a special "["
    bool m_afterOpenColon = false;  // the last two tokens were a special "[" and a special ":"
    RegexToken m_window[4];  // previous, current, next, the one after
};
