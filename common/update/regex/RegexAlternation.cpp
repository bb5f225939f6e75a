// Alternatives separated by bars, tried left to right.
#include "RegexAlternation.h"

#include "RegexContext.h"

// Backtracks over a list of branches by keeping one number, the index of the branch that matched,
// on the context's stack above that branch's own entries. A retry pops it, asks the same branch
// for another way, and moves right only once that branch has none left.
CRegexAlternation::CRegexAlternation(std::vector<const IRegexElement*> alternatives)
    : m_alternatives(std::move(alternatives))
{}

bool CRegexAlternation::MatchFrom(CRegexContext& context, size_t first) const
{
    for (size_t index = first; index < m_alternatives.size(); ++index) {
        context.Step();
        if (m_alternatives[index]->Match(context)) {
            context.Push(static_cast<int32_t>(index));
            return true;
        }
    }
    return false;
}

bool CRegexAlternation::Match(CRegexContext& context) const
{
    return MatchFrom(context, 0);
}

bool CRegexAlternation::MatchNext(CRegexContext& context) const
{
    size_t index = static_cast<size_t>(context.Pop());
    context.Step();
    if (m_alternatives[index]->MatchNext(context)) {
        context.Push(static_cast<int32_t>(index));
        return true;
    }
    // The spent branch has undone its match, so the next one starts from the original position.
    // After the last index the loop runs zero times and returns false.
    return MatchFrom(context, index + 1);
}

RegexFirst CRegexAlternation::FirstBytes(RegexByteSet* set) const
{
    RegexFirst result = REGEX_FIRST_CONSUMES;
    for (const IRegexElement* alternative : m_alternatives) {
        RegexFirst first = alternative->FirstBytes(set);
        // One branch that cannot tell makes the bytes gathered so far useless for skipping.
        if (first == REGEX_FIRST_ANY) {
            return REGEX_FIRST_ANY;
        }
        if (first == REGEX_FIRST_EMPTY) {
            result = REGEX_FIRST_EMPTY;
        }
    }
    return result;
}
