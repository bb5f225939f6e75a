// A set of bytes: a bracket class, ".", or one of \w \W \s \S \d \D.
#include "RegexCharSet.h"

#include "RegexBytes.h"
#include "RegexContext.h"
#include "RegexPosixClass.h"

// Two 256-bit sets collect the accepted bytes: m_own takes single bytes and ranges, m_nested what
// other classes accept. Match tests the one byte beside the position and steps over it. It pushes
// nothing on the stack, so MatchNext undoes it by stepping back one.
CRegexCharSet::CRegexCharSet(bool leftward, bool negated) : m_leftward(leftward), m_negated(negated)
{
}

void CRegexCharSet::AddRange(unsigned char low, unsigned char high)
{
    // An int counter, since an unsigned char would wrap from 255 to 0 and never end a range
    // reaching 255.
    for (int byte = low; byte <= high; ++byte) {
        m_own.set(byte);
    }
}

void CRegexCharSet::AddByte(unsigned char byte)
{
    m_own.set(byte);
}

void CRegexCharSet::AddClass(const CRegexCharSet& nested)
{
    // Copies the answers nested gives now; bytes added to it later do not arrive here.
    for (int byte = 0; byte < 256; ++byte) {
        if (nested.Accepts(static_cast<unsigned char>(byte))) {
            m_nested.set(byte);
        }
    }
}

void CRegexCharSet::AddPosix(const CRegexPosixClass& nested)
{
    for (int byte = 0; byte < 256; ++byte) {
        if (nested.Accepts(static_cast<unsigned char>(byte))) {
            m_nested.set(byte);
        }
    }
}

void CRegexCharSet::WidenCase()
{
    // Covers only what m_own holds at this moment: a-c gains A-C, digits stay as they are,
    // m_nested is left alone.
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

bool CRegexCharSet::Match(CRegexContext& context) const
{
    // Leftward, position 3 tests byte 2 and ends at 2.
    if (m_leftward) {
        if (context.m_pos <= 0 || !Accepts(context.ByteAt(context.m_pos - 1))) {
            return false;
        }
        --context.m_pos;
    } else {
        if (context.m_pos >= context.m_length || !Accepts(context.ByteAt(context.m_pos))) {
            return false;
        }
        ++context.m_pos;
    }
    return true;
}

bool CRegexCharSet::MatchNext(CRegexContext& context) const
{
    context.m_pos += m_leftward ? 1 : -1;
    return false;
}
