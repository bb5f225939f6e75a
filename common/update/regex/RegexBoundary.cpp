// A zero-width assertion: text or line start and end, or a word edge.
#include "RegexBoundary.h"

#include "RegexBytes.h"
#include "RegexContext.h"

// Compares the bytes on either side of the position without moving it, so Match leaves nothing on
// the stack and MatchNext has nothing to undo.
CRegexBoundary::CRegexBoundary(RegexBoundaryKind kind, bool negated) : m_kind(kind), m_negated(negated) {}

bool CRegexBoundary::Test(const CRegexContext& context) const
{
    int32_t p = context.m_pos;
    int32_t length = context.m_length;
    int before = p > 0 && p <= length ? context.ByteAt(p - 1) : -1;  // -1: no byte
    int after = p >= 0 && p < length ? context.ByteAt(p) : -1;
    switch (m_kind) {
    case REGEX_TEXT_START:
        return p <= 0;
    case REGEX_TEXT_END:
        return p >= length;
    case REGEX_TEXT_END_FINAL:
        // In "ab\r\n", length 4, positions 2, 3 and 4 all pass.
        return p >= length || (p == length - 1 && after == '\n') ||
            (p == length - 2 && after == '\r' && context.ByteAt(p + 1) == '\n');
    case REGEX_LINE_START:
        // CR LF counts as one break: in "a\r\nb" position 3 starts a line, but position 2, between
        // the two bytes, does not.
        return p <= 0 || before == '\n' || (before == '\r' && after != '\n');
    case REGEX_LINE_END:
        return p >= length || after == '\r' || (after == '\n' && before != '\r');
    case REGEX_WORD_EDGE: {
        // A missing neighbour counts as a non-word byte, so "a" has an edge at 0 and at 1, and
        // empty text has none.
        bool wordBefore = before >= 0 && RegexIsWordByte(static_cast<unsigned char>(before));
        bool wordAfter = after >= 0 && RegexIsWordByte(static_cast<unsigned char>(after));
        return wordBefore != wordAfter;
    }
    }
    return false;
}

bool CRegexBoundary::Match(CRegexContext& context) const
{
    return Test(context) != m_negated;
}

bool CRegexBoundary::MatchNext(CRegexContext&) const
{
    return false;
}
