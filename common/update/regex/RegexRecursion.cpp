// A recursion into a group of the pattern, or into the whole pattern.
#include "RegexRecursion.h"

#include "RegexContext.h"

// Hands matching on to the target element, with each call placed between EnterRecursion and
// LeaveRecursion on the context whether it matches or not. SetTarget has to come before matching,
// or the element takes no text and offers no second way.
CRegexRecursion::CRegexRecursion(int32_t group, std::string name) : m_group(group), m_name(std::move(name)) {}

bool CRegexRecursion::Match(CRegexContext& context) const
{
    if (m_target == nullptr) {
        return true;
    }
    context.Step();
    context.EnterRecursion();
    bool matched = m_target->Match(context);
    context.LeaveRecursion();
    return matched;
}

bool CRegexRecursion::MatchNext(CRegexContext& context) const
{
    if (m_target == nullptr) {
        return false;
    }
    context.Step();
    context.EnterRecursion();
    bool matched = m_target->MatchNext(context);
    context.LeaveRecursion();
    return matched;
}
