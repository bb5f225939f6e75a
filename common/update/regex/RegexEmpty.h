// The empty element: matches once without consuming anything.
#pragma once

#include "RegexElement.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexEmpty : public IRegexElement {
public:
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
    RegexFirst FirstBytes(RegexByteSet* set) const override;
};
