// A set of bytes: a bracket class, ".", or one of \w \W \s \S \d \D.
#pragma once

#include <bitset>

#include "RegexElement.h"

class CRegexPosixClass;

// Built once during compile, then immutable; see IRegexElement for threads.
class CRegexCharSet : public IRegexElement {
public:
    CRegexCharSet(bool leftward, bool negated);

    // Building. Ranges compare bytes unsigned, so [\x00-\xff] is every byte and [\x7f-\x80] two
    // (compared as signed char, each would match nothing); a range whose low end lies above its
    // high end is empty.
    void AddRange(unsigned char low, unsigned char high);
    void AddByte(unsigned char byte);
    void AddClass(const CRegexCharSet& nested);
    void AddPosix(const CRegexPosixClass& nested);
    // Adds the other case of every letter added by AddRange or AddByte (nested classes keep theirs).
    void WidenCase();

    bool Accepts(unsigned char byte) const { return (m_own[byte] || m_nested[byte]) != m_negated; }
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
    RegexFirst FirstBytes(RegexByteSet* set) const override;

private:
    template <class Nested> void AddNested(const Nested& nested);

    std::bitset<256> m_own;  // bytes of ranges and single bytes
    std::bitset<256> m_nested;  // bytes of nested classes
    bool m_leftward;
    bool m_negated;
};
