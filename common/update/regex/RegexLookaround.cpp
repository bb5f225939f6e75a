// A zero-width test of its body ahead of or behind the position, positive or negative.
#include "RegexLookaround.h"

#include "RegexContext.h"

CRegexLookaround::CRegexLookaround(const IRegexElement* body, bool positive) : m_body(body), m_positive(positive) {}

bool CRegexLookaround::Match(CRegexContext& context) const
{
    int32_t position = context.m_pos;
    size_t stackSize = context.m_stack.size();
    size_t captureSize = context.m_captures.size();
    context.Step();
    bool matched = m_body->Match(context);
    context.m_pos = position;
    context.m_stack.resize(stackSize);
    if (matched != m_positive) {
        context.CutCaptures(captureSize);
        return false;
    }
    context.Push(static_cast<int32_t>(captureSize));  // captures of a positive body stay
    return true;
}

bool CRegexLookaround::MatchNext(CRegexContext& context) const
{
    context.CutCaptures(static_cast<size_t>(context.Pop()));
    return false;
}
