// An atomic group: its body matched once, its other ways forgotten.
#include "RegexAtomic.h"

#include "RegexContext.h"

// Match runs the body once, then swaps its stack entries for two of its own, start position and
// capture count, so a later failure undoes the group whole.
CRegexAtomic::CRegexAtomic(const IRegexElement* body) : m_body(body)
{
}

bool CRegexAtomic::Match(CRegexContext& context) const
{
    size_t stackSize = context.m_stack.size();
    int32_t captureSize = static_cast<int32_t>(context.m_captures.size());
    int32_t position = context.m_pos;
    context.Step();
    if (!m_body->Match(context)) {
        return false;
    }
    // Captures made by the body stay; only its backtracking entries go.
    context.m_stack.resize(stackSize);
    context.Push(position);
    context.Push(captureSize);
    return true;
}

bool CRegexAtomic::MatchNext(CRegexContext& context) const
{
    // Popped in reverse of Match's pushes.
    context.CutCaptures(static_cast<size_t>(context.Pop()));
    context.m_pos = context.Pop();
    return false;
}
