// A set of bytes: a bracket class, ".", or one of \w \W \s \S \d \D.
#include "RegexCharSet.h"

#include "RegexBytes.h"
#include "RegexContext.h"
#include "RegexPosixClass.h"

// Gathers bytes into two bitsets while the pattern is compiled, then matches one byte against
// their union, inverted when negated. WidenCase works on what has been added so far, so it has to
// follow the AddRange and AddByte calls it should affect.
CRegexCharSet::CRegexCharSet(bool leftward, bool negated) : m_leftward(leftward), m_negated(negated) {}

void CRegexCharSet::AddRange(unsigned char low, unsigned char high)
{
    // An int counter can pass 255; an unsigned char would wrap to 0 and loop forever when high is
    // 0xff.
    for (int byte = low; byte <= high; ++byte) {
        m_own.set(byte);
    }
}

void CRegexCharSet::AddByte(unsigned char byte)
{
    m_own.set(byte);
}

template <class Nested> void CRegexCharSet::AddNested(const Nested& nested)
{
    for (int byte = 0; byte < 256; ++byte) {
        // Accepts already applies the nested set's own negation, so only its final bytes are
        // copied and later changes to it are not seen.
        if (nested.Accepts(static_cast<unsigned char>(byte))) {
            m_nested.set(byte);
        }
    }
}

void CRegexCharSet::AddClass(const CRegexCharSet& nested)
{
    AddNested(nested);
}

void CRegexCharSet::AddPosix(const CRegexPosixClass& nested)
{
    AddNested(nested);
}

void CRegexCharSet::WidenCase()
{
    std::bitset<256> added;
    for (int byte = 0; byte < 256; ++byte) {
        if (m_own[byte]) {
            unsigned char b = static_cast<unsigned char>(byte);
            added.set(RegexLower(b));
            added.set(RegexUpper(b));
        }
    }
    m_own |= added;
}

RegexFirst CRegexCharSet::FirstBytes(RegexByteSet* set) const
{
    for (int byte = 0; byte < 256; ++byte) {
        if (Accepts(static_cast<unsigned char>(byte))) {
            set->set(static_cast<size_t>(byte));
        }
    }
    return REGEX_FIRST_CONSUMES;
}

bool CRegexCharSet::Match(CRegexContext& context) const
{
    return context.MatchByte(m_leftward, [this](unsigned char byte) { return Accepts(byte); });
}

bool CRegexCharSet::MatchNext(CRegexContext& context) const
{
    // One byte can match in only one way, so a retry just gives it back, against the direction of
    // the match.
    context.m_pos += m_leftward ? 1 : -1;
    return false;
}
