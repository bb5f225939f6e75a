// The outcome of one search of a compiled regular expression.
#pragma once

#include <cstdint>
#include <vector>

#include "RegexContext.h"

// A plain value, owned by the caller.
class CRegexMatchResult {
public:
    // Empty without a match. On a match: 1, the highest group number n, then for each group 0..n
    // its start and end position, the smaller first, or -1 and -1 for a group that took no part.
    std::vector<int32_t> m_values;
    // Set when a limit cut the search short; the result then holds no match.
    RegexError m_error = REGEX_ERROR_NONE;

    bool IsMatch() const { return !m_values.empty() && m_values[0] == 1; }
    // -1 for a group that took no part or lies beyond the highest group number.
    int32_t GroupStart(int32_t group) const { return Value(2 + 2 * group); }
    int32_t GroupEnd(int32_t group) const { return Value(3 + 2 * group); }

private:
    int32_t Value(int32_t index) const
    {
        return index >= 2 && index < static_cast<int32_t>(m_values.size()) ? m_values[index] : -1;
    }
};
