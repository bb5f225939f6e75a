// The common part of the repetitions: an element, a minimum and the number of extras allowed.
#include "RegexRepeat.h"

#include "RegexContext.h"

// Matches the minimum part of a repetition and supplies the step for one extra, on which the
// derived repetitions build. Forward adds repetitions and calls Backtrack when one fails;
// Backtrack revives the latest repetition that has another way, and Forward goes on from there.
CRegexRepeat::CRegexRepeat(const IRegexElement* element, int32_t minimum, int32_t extra)
    : m_element(element), m_minimum(minimum), m_extra(extra)
{}

bool CRegexRepeat::Forward(CRegexContext& context, int32_t done) const
{
    while (done < m_minimum) {
        context.Step();
        if (m_element->Match(context)) {
            ++done;
        } else if (!Backtrack(context, done)) {
            return false;
        }
    }
    return true;
}

// done is lowered to the repetitions still standing. With {3}, if the third fails and only the
// first has another way, done goes from 2 to 1 and Forward matches the second and third anew.
bool CRegexRepeat::Backtrack(CRegexContext& context, int32_t& done) const
{
    while (done > 0) {
        context.Step();
        if (m_element->MatchNext(context)) {
            return true;
        }
        --done;
    }
    return false;
}

bool CRegexRepeat::MatchMinimum(CRegexContext& context) const
{
    return Forward(context, 0);
}

bool CRegexRepeat::NextMinimum(CRegexContext& context) const
{
    int32_t done = m_minimum;
    return Backtrack(context, done) && Forward(context, done);
}

bool CRegexRepeat::MatchMoving(CRegexContext& context) const
{
    int32_t start = context.m_pos;
    context.Step();
    if (!m_element->Match(context)) {
        return false;
    }
    // Ways that end at the start position are passed over, so an element that can match empty
    // cannot fill the extras without progress.
    while (context.m_pos == start) {
        context.Step();
        if (!m_element->MatchNext(context)) {
            return false;
        }
    }
    return true;
}

RegexFirst CRegexRepeat::FirstBytes(RegexByteSet* set) const
{
    // With {0} the element is not matched, so its bytes stay out of the set.
    if (m_minimum == 0 && m_extra == 0) {
        return REGEX_FIRST_EMPTY;
    }
    RegexFirst first = m_element->FirstBytes(set);
    if (first == REGEX_FIRST_ANY) {
        return REGEX_FIRST_ANY;
    }
    // The element may be skipped, so what follows can also supply the first byte; the element's
    // own bytes remain in set.
    return m_minimum == 0 ? REGEX_FIRST_EMPTY : first;
}
