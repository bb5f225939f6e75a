// A greedy repetition that forgets its alternatives once it has matched.
#pragma once

#include "RegexRepeatGreedy.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexRepeatPossessive : public CRegexRepeatGreedy {
public:
    CRegexRepeatPossessive(const IRegexElement* element, int32_t minimum, int32_t extra);
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
};
