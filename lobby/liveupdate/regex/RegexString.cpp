// A run of literal bytes.
#include "RegexString.h"

#include "RegexBytes.h"
#include "RegexContext.h"

// Match compares the whole run or leaves the position untouched. A success always moves by the
// run's length, so MatchNext needs no stack entry to undo it. An empty run matches anywhere
// without moving.
CRegexString::CRegexString(std::string bytes, bool leftward, bool ignoreCase)
    : m_bytes(std::move(bytes)), m_leftward(leftward), m_ignoreCase(ignoreCase)
{
}

bool CRegexString::Match(CRegexContext& context) const
{
    int32_t count = static_cast<int32_t>(m_bytes.size());
    int32_t from;
    if (m_leftward) {
        if (context.m_pos < count) {
            return false;
        }
        // Leftward the run must end at the position: 3 bytes at position 5 compare bytes 2 to 4,
        // still in text order.
        from = context.m_pos - count;
    } else {
        if (context.m_length - context.m_pos < count) {
            return false;
        }
        from = context.m_pos;
    }
    for (int32_t i = 0; i < count; ++i) {
        unsigned char want = static_cast<unsigned char>(m_bytes[i]);
        unsigned char have = context.ByteAt(from + i);
        // Folding is ASCII only; bytes from 0x80 up must be equal.
        if (want != have && !(m_ignoreCase && RegexLower(want) == RegexLower(have))) {
            return false;
        }
    }
    context.m_pos = m_leftward ? from : from + count;
    return true;
}

bool CRegexString::MatchNext(CRegexContext& context) const
{
    int32_t count = static_cast<int32_t>(m_bytes.size());
    context.m_pos += m_leftward ? count : -count;
    return false;
}
