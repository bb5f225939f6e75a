// A greedy repetition that forgets its alternatives once it has matched.
#include "RegexRepeatPossessive.h"

#include "RegexContext.h"

// The base class's greedy repetition runs to its first success, then its stack entries give way to
// the start position and capture count. A possessive a* followed by another a thus fails on "aaa":
// all three are taken and none is given back.
CRegexRepeatPossessive::CRegexRepeatPossessive(const IRegexElement* element, int32_t minimum, int32_t extra)
    : CRegexRepeatGreedy(element, minimum, extra)
{
}

bool CRegexRepeatPossessive::Match(CRegexContext& context) const
{
    size_t stackSize = context.m_stack.size();
    int32_t captureSize = static_cast<int32_t>(context.m_captures.size());
    int32_t position = context.m_pos;
    if (!CRegexRepeatGreedy::Match(context)) {
        return false;
    }
    context.m_stack.resize(stackSize);
    context.Push(position);
    context.Push(captureSize);
    return true;
}

bool CRegexRepeatPossessive::MatchNext(CRegexContext& context) const
{
    // Capture count was pushed last, so it comes off first; the position then returns to the start
    // of the whole run.
    context.CutCaptures(static_cast<size_t>(context.Pop()));
    context.m_pos = context.Pop();
    return false;
}
