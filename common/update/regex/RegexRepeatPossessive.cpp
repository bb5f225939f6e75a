// A greedy repetition that forgets its alternatives once it has matched.
#include "RegexRepeatPossessive.h"

#include "RegexContext.h"

// Runs the greedy match and then commits back to a mark taken before it, so a later backtrack
// undoes the whole repetition. On "aaa", a++ takes all three and a following a cannot get one
// back.
CRegexRepeatPossessive::CRegexRepeatPossessive(const IRegexElement* element, int32_t minimum, int32_t extra)
    : CRegexRepeatGreedy(element, minimum, extra)
{}

bool CRegexRepeatPossessive::Match(CRegexContext& context) const
{
    CRegexContext::Mark mark = context.MarkHere();
    if (!CRegexRepeatGreedy::Match(context)) {
        return false;
    }
    context.Commit(mark);
    return true;
}

bool CRegexRepeatPossessive::MatchNext(CRegexContext& context) const
{
    context.UndoCommit();
    return false;
}
