// Several elements matched in a row, with backtracking among them.
#include "RegexSequence.h"

#include "RegexContext.h"

// Matches a list of elements in order and searches their combinations depth first. Forward moves
// on through the elements and turns to Backtrack on a failure; Backtrack finds the nearest earlier
// element with another way, from which Forward resumes.
CRegexSequence::CRegexSequence(std::vector<const IRegexElement*> elements, bool leftward)
    : m_elements(std::move(elements)), m_leftward(leftward)
{}

const IRegexElement* CRegexSequence::At(size_t index) const
{
    // Of three elements matched leftward, index 0 is the last one, m_elements[2].
    return m_leftward ? m_elements[m_elements.size() - 1 - index] : m_elements[index];
}

bool CRegexSequence::Forward(CRegexContext& context, size_t done) const
{
    while (done < m_elements.size()) {
        context.Step();
        if (At(done)->Match(context)) {
            ++done;
        } else if (!Backtrack(context, done)) {
            return false;
        }
    }
    return true;
}

bool CRegexSequence::Backtrack(CRegexContext& context, size_t& done) const
{
    while (done > 0) {
        context.Step();
        // done counts matched elements, so the latest is at done - 1. One with no other way is
        // dropped from the count before the one ahead of it is asked.
        if (At(done - 1)->MatchNext(context)) {
            return true;
        }
        --done;
    }
    return false;
}

bool CRegexSequence::Match(CRegexContext& context) const
{
    return Forward(context, 0);
}

bool CRegexSequence::MatchNext(CRegexContext& context) const
{
    size_t done = m_elements.size();
    // An empty sequence has nothing to revive, so it matches just once.
    return Backtrack(context, done) && Forward(context, done);
}

RegexFirst CRegexSequence::FirstBytes(RegexByteSet* set) const
{
    if (m_leftward) {
        return REGEX_FIRST_ANY;
    }
    for (const IRegexElement* element : m_elements) {
        RegexFirst first = element->FirstBytes(set);
        // An element that may be empty leaves its bytes in set and the next one adds its own: a*
        // followed by b gives both a and b.
        if (first != REGEX_FIRST_EMPTY) {
            return first;
        }
    }
    return REGEX_FIRST_EMPTY;
}
