// A POSIX character class such as [:alpha:], tested on one byte.
#pragma once

#include <string>

#include "RegexElement.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexPosixClass : public IRegexElement {
public:
    // name is what stands between "[:" (or "[:^") and "]", e.g. "alpha:"; it is compared as
    // a prefix. An unknown name gives a class that never matches, negated or not.
    CRegexPosixClass(const std::string& name, bool negated, bool leftward);
    bool Accepts(unsigned char byte) const;
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
    RegexFirst FirstBytes(RegexByteSet* set) const override;

private:
    bool (*m_test)(unsigned char);  // null for an unknown name
    bool m_negated;
    bool m_leftward;
};
