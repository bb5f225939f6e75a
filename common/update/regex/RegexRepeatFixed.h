// An element repeated exactly n times ({n}).
#pragma once

#include "RegexRepeat.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexRepeatFixed : public CRegexRepeat {
public:
    CRegexRepeatFixed(const IRegexElement* element, int32_t count);
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
};
