// A conditional: the yes branch or the no branch, chosen by a group test or a condition element.
#include "RegexConditional.h"

#include "RegexContext.h"

// Chooses a branch once, in Match, and never falls back to the other one. Above the branch's own
// entries the stack holds the capture count from before the condition, then the choice; MatchNext
// pops them in reverse and retries only the chosen branch.
CRegexConditional::CRegexConditional(int32_t group, const IRegexElement* condition, const IRegexElement* yes,
                                     const IRegexElement* no)
    : m_group(group), m_condition(condition), m_yes(yes), m_no(no)
{}

void CRegexConditional::SetGroupTest(int32_t group)
{
    m_group = group;
    m_condition = nullptr;
}

bool CRegexConditional::TestCondition(CRegexContext& context) const
{
    if (m_condition == nullptr) {
        return context.HasCapture(m_group);
    }
    int32_t position = context.m_pos;
    size_t stackSize = context.m_stack.size();
    context.Step();
    bool matched = m_condition->Match(context);
    // The condition acts as a lookaround: its position and backtracking entries are dropped, so it
    // is never retried. Its captures stay for the branch to use, until Match or MatchNext cuts
    // them on failure.
    context.m_pos = position;
    context.m_stack.resize(stackSize);
    return matched;
}

bool CRegexConditional::Match(CRegexContext& context) const
{
    size_t captureSize = context.m_captures.size();
    bool yes = TestCondition(context);
    const IRegexElement* branch = yes ? m_yes : m_no;
    context.Step();
    // A null branch matches empty, so it succeeds here and has no second way in MatchNext.
    if (branch != nullptr && !branch->Match(context)) {
        context.CutCaptures(captureSize);
        return false;
    }
    context.Push(static_cast<int32_t>(captureSize));
    context.Push(yes ? 1 : 0);
    return true;
}

bool CRegexConditional::MatchNext(CRegexContext& context) const
{
    bool yes = context.Pop() != 0;
    size_t captureSize = static_cast<size_t>(context.Pop());
    const IRegexElement* branch = yes ? m_yes : m_no;
    context.Step();
    if (branch != nullptr && branch->MatchNext(context)) {
        context.Push(static_cast<int32_t>(captureSize));
        context.Push(yes ? 1 : 0);
        return true;
    }
    context.CutCaptures(captureSize);
    return false;
}
