// A repetition that takes the minimum first and one more repetition at each backtrack.
#include "RegexRepeatLazy.h"

#include "RegexContext.h"

// Stack, from the bottom: the minimum part, then per extra its entries and its start
// position, then the number of extras.

CRegexRepeatLazy::CRegexRepeatLazy(const IRegexElement* element, int32_t minimum, int32_t extra)
    : CRegexRepeat(element, minimum, extra)
{}

bool CRegexRepeatLazy::Match(CRegexContext& context) const
{
    if (!MatchMinimum(context)) {
        return false;
    }
    context.Push(0);
    return true;
}

bool CRegexRepeatLazy::MatchNext(CRegexContext& context) const
{
    int32_t count = context.Pop();
    int32_t start = context.m_pos;
    if (count < m_extra && MatchMoving(context)) {
        context.Push(start);
        context.Push(count + 1);
        return true;
    }
    while (count > 0) {
        start = context.Pop();
        for (;;) {
            context.Step();
            if (!m_element->MatchNext(context)) {
                break;
            }
            if (context.m_pos != start) {
                context.Push(start);
                context.Push(count);
                return true;
            }
        }
        --count;
    }
    if (!NextMinimum(context)) {
        return false;
    }
    context.Push(0);
    return true;
}
