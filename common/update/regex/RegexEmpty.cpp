// The empty element: matches once without consuming anything.
#include "RegexEmpty.h"

bool CRegexEmpty::Match(CRegexContext&) const
{
    return true;
}

bool CRegexEmpty::MatchNext(CRegexContext&) const
{
    return false;
}

RegexFirst CRegexEmpty::FirstBytes(RegexByteSet*) const
{
    return REGEX_FIRST_EMPTY;
}
