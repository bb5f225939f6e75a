// One end of a capture group: records where the group starts or ends.
#include "RegexGroupDelimiter.h"

#include "RegexContext.h"

namespace {

// What a delimiter pushes last, so that MatchNext knows what to undo.
enum DelimiterUndo : int32_t {
    UNDO_NOTHING = 0,  // the group lies outside the capture map
    UNDO_REENTRY = 1,  // a re-entry count was changed: index below
    UNDO_RECORD = 2,  // an opening added a record: index below
    UNDO_END = 3,  // a closing set the end: old end and index below
};

}  // namespace

CRegexGroupDelimiter::CRegexGroupDelimiter(int32_t group, bool opens) : m_group(group), m_opens(opens) {}

bool CRegexGroupDelimiter::Match(CRegexContext& context) const
{
    if (m_group < 0 || static_cast<size_t>(m_group) >= context.m_captureMap.size()) {
        context.Push(UNDO_NOTHING);
        return true;
    }
    return m_opens ? MatchOpen(context) : MatchClose(context);
}

bool CRegexGroupDelimiter::MatchOpen(CRegexContext& context) const
{
    int32_t newest = context.m_captureMap[m_group];
    if (newest >= 0 && context.m_captures[newest].end == -1) {
        --context.m_captures[newest].reentry;  // entered again while still open
        context.Push(newest);
        context.Push(UNDO_REENTRY);
        return true;
    }
    context.Push(context.OpenCapture(m_group));
    context.Push(UNDO_RECORD);
    return true;
}

bool CRegexGroupDelimiter::MatchClose(CRegexContext& context) const
{
    int32_t newest = context.m_captureMap[m_group];
    if (newest < 0) {
        context.Push(UNDO_NOTHING);
        return true;
    }
    RegexCapture& record = context.m_captures[newest];
    if (record.reentry < 0) {
        ++record.reentry;
        context.Push(newest);
        context.Push(UNDO_REENTRY);
        return true;
    }
    context.Push(record.end);
    context.Push(newest);
    context.Push(UNDO_END);
    record.end = context.m_pos;
    return true;
}

bool CRegexGroupDelimiter::MatchNext(CRegexContext& context) const
{
    int32_t undo = context.Pop();
    if (undo == UNDO_NOTHING) {
        return false;
    }
    int32_t index = context.Pop();
    if (undo == UNDO_RECORD) {
        context.CutCaptures(static_cast<size_t>(index));
    } else if (undo == UNDO_REENTRY) {
        context.m_captures[index].reentry += m_opens ? 1 : -1;
    } else {
        context.m_captures[index].end = context.Pop();
    }
    return false;
}

RegexFirst CRegexGroupDelimiter::FirstBytes(RegexByteSet*) const
{
    return REGEX_FIRST_EMPTY;  // records a position, consumes nothing
}
