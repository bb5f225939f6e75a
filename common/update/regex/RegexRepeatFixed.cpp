// An element repeated exactly n times ({n}).
#include "RegexRepeatFixed.h"

CRegexRepeatFixed::CRegexRepeatFixed(const IRegexElement* element, int32_t count) : CRegexRepeat(element, count, 0) {}

bool CRegexRepeatFixed::Match(CRegexContext& context) const
{
    return MatchMinimum(context);
}

bool CRegexRepeatFixed::MatchNext(CRegexContext& context) const
{
    return NextMinimum(context);
}
