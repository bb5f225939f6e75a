// A repetition that takes as many extras as it can and gives them back one at a time.
#include "RegexRepeatGreedy.h"

#include "RegexContext.h"

CRegexRepeatGreedy::CRegexRepeatGreedy(const IRegexElement* element, int32_t minimum, int32_t extra)
    : CRegexRepeat(element, minimum, extra)
{}

int32_t CRegexRepeatGreedy::TakeExtras(CRegexContext& context) const
{
    int32_t count = 0;
    while (count < m_extra && MatchMoving(context)) {
        ++count;
    }
    return count;
}

bool CRegexRepeatGreedy::Match(CRegexContext& context) const
{
    if (!MatchMinimum(context)) {
        return false;
    }
    context.Push(TakeExtras(context));
    return true;
}

bool CRegexRepeatGreedy::MatchNext(CRegexContext& context) const
{
    int32_t count = context.Pop();
    if (count > 0) {
        context.Step();
        if (!m_element->MatchNext(context)) {
            --count;  // the last extra is given back
        }
        context.Push(count);
        return true;
    }
    if (!NextMinimum(context)) {
        return false;
    }
    context.Push(TakeExtras(context));
    return true;
}
