// A back-reference: the text a group captured, matched again.
#include "RegexBackref.h"

#include <algorithm>

#include "RegexBytes.h"
#include "RegexContext.h"

CRegexBackref::CRegexBackref(int32_t group, std::string name, bool leftward, bool ignoreCase)
    : m_group(group), m_name(std::move(name)), m_leftward(leftward), m_ignoreCase(ignoreCase)
{}

bool CRegexBackref::Match(CRegexContext& context) const
{
    if (!context.HasCapture(m_group)) {
        return false;
    }
    const RegexCapture& record = context.m_captures[context.m_captureMap[m_group]];
    int32_t end = record.end == -1 ? context.m_pos : record.end;  // a group still open runs to here
    int32_t low = std::min(record.start, end);
    int32_t count = std::max(record.start, end) - low;
    // Comparing a long capture again is long work: it counts against the step budget.
    context.Steps(static_cast<uint64_t>(count) / 32);
    int32_t from = context.RunStart(count, m_leftward);
    // The text may be null when it is empty, so an empty capture compares nothing.
    if (from < 0 || (count > 0 && !RegexSameBytes(context.m_text + low, context.m_text + from, count, m_ignoreCase))) {
        return false;
    }
    context.Push(context.m_pos);
    context.m_pos = m_leftward ? from : from + count;
    return true;
}

bool CRegexBackref::MatchNext(CRegexContext& context) const
{
    context.m_pos = context.Pop();
    return false;
}
