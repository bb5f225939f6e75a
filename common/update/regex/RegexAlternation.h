// Alternatives separated by bars, tried left to right.
#pragma once

#include <cstddef>
#include <vector>

#include "RegexElement.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexAlternation : public IRegexElement {
public:
    explicit CRegexAlternation(std::vector<const IRegexElement*> alternatives);
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
    RegexFirst FirstBytes(RegexByteSet* set) const override;

private:
    // Tries the alternatives from index first on; pushes the index of the one that matched.
    bool MatchFrom(CRegexContext& context, size_t first) const;

    std::vector<const IRegexElement*> m_alternatives;
};
