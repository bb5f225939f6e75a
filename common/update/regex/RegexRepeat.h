// The common part of the repetitions: an element, a minimum and the number of extras allowed.
#pragma once

#include <cstdint>

#include "RegexElement.h"

// Immutable after compile; see IRegexElement for threads.
class CRegexRepeat : public IRegexElement {
public:
    RegexFirst FirstBytes(RegexByteSet* set) const override;

protected:
    CRegexRepeat(const IRegexElement* element, int32_t minimum, int32_t extra);

    // The element exactly m_minimum times in a row, backtracking among the repetitions.
    bool MatchMinimum(CRegexContext& context) const;
    // The next way of the minimum part; false (and undone) when it has none.
    bool NextMinimum(CRegexContext& context) const;
    // One more repetition that moves the position; false (and undone) when there is none.
    bool MatchMoving(CRegexContext& context) const;

    const IRegexElement* m_element;
    int32_t m_minimum;
    int32_t m_extra;  // maximum minus minimum

private:
    bool Forward(CRegexContext& context, int32_t done) const;
    bool Backtrack(CRegexContext& context, int32_t& done) const;
};
