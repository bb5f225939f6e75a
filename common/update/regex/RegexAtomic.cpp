// An atomic group: its body matched once, its other ways forgotten.
#include "RegexAtomic.h"

#include "RegexContext.h"

// Matches the body once and drops its backtracking entries, so a retry never re-enters the body:
// it restores the captures and position that Commit saved, then fails.
CRegexAtomic::CRegexAtomic(const IRegexElement* body) : m_body(body) {}

bool CRegexAtomic::Match(CRegexContext& context) const
{
    CRegexContext::Mark mark = context.MarkHere();
    context.Step();
    if (!m_body->Match(context)) {
        return false;
    }
    context.Commit(mark);
    return true;
}

bool CRegexAtomic::MatchNext(CRegexContext& context) const
{
    context.UndoCommit();
    return false;
}

RegexFirst CRegexAtomic::FirstBytes(RegexByteSet* set) const
{
    return m_body->FirstBytes(set);
}
