// A run of literal bytes.
#pragma once

#include <string>

#include "RegexElement.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexString : public IRegexElement {
public:
    CRegexString(std::string bytes, bool leftward, bool ignoreCase);
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
    RegexFirst FirstBytes(RegexByteSet* set) const override;

private:
    std::string m_bytes;
    bool m_leftward;
    bool m_ignoreCase;  // ASCII letters compared without regard to case
};
