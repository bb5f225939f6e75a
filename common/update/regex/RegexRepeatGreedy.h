// A repetition that takes as many extras as it can and gives them back one at a time.
#pragma once

#include "RegexRepeat.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexRepeatGreedy : public CRegexRepeat {
public:
    CRegexRepeatGreedy(const IRegexElement* element, int32_t minimum, int32_t extra);
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;

private:
    // Takes extra repetitions while they move the position; returns how many.
    int32_t TakeExtras(CRegexContext& context) const;
};
