// A zero-width assertion: text or line start and end, or a word edge.
#pragma once

#include "RegexElement.h"

enum RegexBoundaryKind {
    REGEX_TEXT_START,  // \A, ^ without multi-line
    REGEX_TEXT_END,  // \z, $ without multi-line
    REGEX_TEXT_END_FINAL,  // \Z: text end, or before a final LF or CR LF
    REGEX_LINE_START,  // ^ with multi-line
    REGEX_LINE_END,  // $ with multi-line
    REGEX_WORD_EDGE,  // \b, and \B negated
};

// Immutable after compile; see IRegexElement for threads.
class CRegexBoundary : public IRegexElement {
public:
    CRegexBoundary(RegexBoundaryKind kind, bool negated);
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;

private:
    bool Test(const CRegexContext& context) const;

    RegexBoundaryKind m_kind;
    bool m_negated;
};
