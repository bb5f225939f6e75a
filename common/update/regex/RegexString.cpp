// A run of literal bytes.
#include "RegexString.h"

#include "RegexBytes.h"
#include "RegexContext.h"

// Compares a fixed run of bytes with the text on the side of the position given by the direction,
// and moves the position across it on success. There is one way to match, so MatchNext only moves
// back.
CRegexString::CRegexString(std::string bytes, bool leftward, bool ignoreCase)
    : m_bytes(std::move(bytes)), m_leftward(leftward), m_ignoreCase(ignoreCase)
{}

bool CRegexString::Match(CRegexContext& context) const
{
    int32_t count = static_cast<int32_t>(m_bytes.size());
    int32_t from = context.RunStart(count, m_leftward);
    // The negative check must come first, since from is used as an offset into the text.
    if (from < 0 || !RegexSameBytes(m_bytes.data(), context.m_text + from, count, m_ignoreCase)) {
        return false;
    }
    // from is the left end of the run in both directions: for three bytes at 7, leftward ends at 7
    // and rightward at 10.
    context.m_pos = m_leftward ? from : from + count;
    return true;
}

bool CRegexString::MatchNext(CRegexContext& context) const
{
    int32_t count = static_cast<int32_t>(m_bytes.size());
    context.m_pos += m_leftward ? count : -count;
    return false;
}

RegexFirst CRegexString::FirstBytes(RegexByteSet* set) const
{
    if (m_bytes.empty()) {
        return REGEX_FIRST_EMPTY;
    }
    const unsigned char first = static_cast<unsigned char>(m_bytes[0]);
    set->set(first);
    // Both cases go in, so a text byte of either case is in the set.
    if (m_ignoreCase) {
        set->set(RegexLower(first));
        set->set(RegexUpper(first));
    }
    return REGEX_FIRST_CONSUMES;
}
