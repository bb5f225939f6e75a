// A POSIX character class such as [:alpha:], tested on one byte.
#include "RegexPosixClass.h"

#include "RegexContext.h"

// A namespace of its own: a library batch holds other byte classes with other meanings.
namespace posixclass {

// ASCII classification of the C locale; bytes from 0x80 up belong to no class.
bool IsUpper(unsigned char b)
{
    return b >= 'A' && b <= 'Z';
}
bool IsLower(unsigned char b)
{
    return b >= 'a' && b <= 'z';
}
bool IsDigit(unsigned char b)
{
    return b >= '0' && b <= '9';
}
bool IsAlpha(unsigned char b)
{
    return IsUpper(b) || IsLower(b);
}
bool IsAlnum(unsigned char b)
{
    return IsAlpha(b) || IsDigit(b);
}
bool IsAscii(unsigned char b)
{
    return b < 0x80;
}
bool IsCntrl(unsigned char b)
{
    return b < 0x20 || b == 0x7F;
}
bool IsGraph(unsigned char b)
{
    // Space (0x20) is left out here and let in by IsPrint, the only byte on which the two differ.
    return b > 0x20 && b < 0x7F;
}
bool IsPrint(unsigned char b)
{
    return b >= 0x20 && b < 0x7F;
}
bool IsPunct(unsigned char b)
{
    return IsGraph(b) && !IsAlnum(b);
}
bool IsSpace(unsigned char b)
{
    // 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
    return b == ' ' || (b >= 9 && b <= 13);
}
bool IsXdigit(unsigned char b)
{
    return IsDigit(b) || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}
bool IsBlank(unsigned char b)
{
    return b == ' ' || b == '\t';
}

struct PosixName {
    const char* name;
    bool (*test)(unsigned char);
};

// The colon ends each key, so no key is a prefix of another and the order of the entries does not
// matter.
const PosixName kNames[] = {
    {"alnum:", IsAlnum}, {"alpha:", IsAlpha}, {"ascii:", IsAscii},   {"blank:", IsBlank}, {"cntrl:", IsCntrl},
    {"digit:", IsDigit}, {"graph:", IsGraph}, {"lower:", IsLower},   {"print:", IsPrint}, {"punct:", IsPunct},
    {"space:", IsSpace}, {"upper:", IsUpper}, {"xdigit:", IsXdigit},
};

}  // namespace posixclass

CRegexPosixClass::CRegexPosixClass(const std::string& name, bool negated, bool leftward)
    : m_test(nullptr), m_negated(negated), m_leftward(leftward)
{
    for (const posixclass::PosixName& entry : posixclass::kNames) {
        // rfind with position 0 tests only the start of name, so "xdigit:" is not taken for
        // "digit:".
        if (name.rfind(entry.name, 0) == 0) {
            m_test = entry.test;
            break;
        }
    }
}

bool CRegexPosixClass::Accepts(unsigned char byte) const
{
    // The null test comes first, or a negated unknown name would call through a null pointer. For
    // a negated "digit:", '7' gives true != true and is refused, while 'a' and bytes from 0x80 up
    // are accepted.
    return m_test != nullptr && m_test(byte) != m_negated;
}

bool CRegexPosixClass::Match(CRegexContext& context) const
{
    return context.MatchByte(m_leftward, [this](unsigned char byte) { return Accepts(byte); });
}

bool CRegexPosixClass::MatchNext(CRegexContext& context) const
{
    // A match took one byte, so undoing it steps one back against the direction. One byte has no
    // second way to match, hence the false.
    context.m_pos += m_leftward ? 1 : -1;
    return false;
}

RegexFirst CRegexPosixClass::FirstBytes(RegexByteSet* set) const
{
    // Bytes are added to what set already holds; an unknown name adds none.
    for (int byte = 0; byte < 256; ++byte) {
        if (Accepts(static_cast<unsigned char>(byte))) {
            set->set(static_cast<size_t>(byte));
        }
    }
    return REGEX_FIRST_CONSUMES;
}
