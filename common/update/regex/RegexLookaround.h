// A zero-width test of its body ahead of or behind the position, positive or negative.
#pragma once

#include "RegexElement.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexLookaround : public IRegexElement {
public:
    // A lookbehind is a lookaround whose body was built leftward.
    CRegexLookaround(const IRegexElement* body, bool positive);
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;

private:
    const IRegexElement* m_body;
    bool m_positive;
};
