// \G with the global flag: true where the search began.
#pragma once

#include "RegexElement.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexSearchStart : public IRegexElement {
public:
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
};
