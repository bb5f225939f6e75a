// \G with the global flag: true where the search began.
#include "RegexSearchStart.h"

#include "RegexContext.h"

bool CRegexSearchStart::Match(CRegexContext& context) const
{
    return context.m_pos == context.m_searchStart;
}

bool CRegexSearchStart::MatchNext(CRegexContext&) const
{
    return false;
}
