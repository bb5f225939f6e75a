// An atomic group: its body matched once, its other ways forgotten.
#pragma once

#include "RegexElement.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexAtomic : public IRegexElement {
public:
    explicit CRegexAtomic(const IRegexElement* body);
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
    RegexFirst FirstBytes(RegexByteSet* set) const override;

private:
    const IRegexElement* m_body;
};
