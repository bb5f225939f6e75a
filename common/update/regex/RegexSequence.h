// Several elements matched in a row, with backtracking among them.
#pragma once

#include <cstddef>
#include <vector>

#include "RegexElement.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexSequence : public IRegexElement {
public:
    // Leftward the elements are matched last to first.
    CRegexSequence(std::vector<const IRegexElement*> elements, bool leftward);
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
    RegexFirst FirstBytes(RegexByteSet* set) const override;

private:
    const IRegexElement* At(size_t index) const;
    // Matches onward from the element index done (those before it have matched).
    bool Forward(CRegexContext& context, size_t done) const;
    // Asks the matched elements for their next way, the nearest first; false when none has one.
    bool Backtrack(CRegexContext& context, size_t& done) const;

    std::vector<const IRegexElement*> m_elements;
    bool m_leftward;
};
