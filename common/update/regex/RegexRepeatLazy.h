// A repetition that takes the minimum first and one more repetition at each backtrack.
#pragma once

#include "RegexRepeat.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexRepeatLazy : public CRegexRepeat {
public:
    CRegexRepeatLazy(const IRegexElement* element, int32_t minimum, int32_t extra);
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
};
