// A compiled regular expression over 8-bit text, with its search.
#include "RegexMatcher.h"

#include <algorithm>
#include <cstring>

#include "RegexBackref.h"
#include "RegexBytes.h"
#include "RegexCharSet.h"
#include "RegexConditional.h"
#include "RegexContext.h"
#include "RegexEmpty.h"
#include "RegexGroupDelimiter.h"
#include "RegexRecursion.h"

namespace {

// Entries of the predefined cache; the leftward variant of entry n (1..8) is n + 8.
enum Predefined {
    PRE_EMPTY = 0,
    PRE_ANY = 1,
    PRE_NOT_LF = 2,
    PRE_WORD = 3,
    PRE_NOT_WORD = 4,
    PRE_SPACE = 5,
    PRE_NOT_SPACE = 6,
    PRE_DIGIT = 7,
    PRE_NOT_DIGIT = 8
};

// Group names are the same when RegexLower maps them to the same bytes. The sizes are compared
// first, so indexing b in the loop stays in range.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (RegexLower(static_cast<unsigned char>(a[i])) != RegexLower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The length ends at the first zero byte; a pattern that contains one has to go through Compile
// with an explicit length. Null is kept away from strlen and passed on with length 0.
CRegexMatcher::CRegexMatcher(const char* pattern, uint32_t flags)
{
    Compile(pattern, pattern != nullptr ? static_cast<int32_t>(std::strlen(pattern)) : 0, flags);
}

CRegexMatcher::~CRegexMatcher() = default;

// m_elements owns the whole tree, while the root, the group tables, the predefined cache and the
// reference lists hold plain pointers into it. They must all be dropped together, or a later
// compile would follow dangling pointers. m_firstBytes may stay stale, as it is read only while
// m_skipStarts is set.
void CRegexMatcher::Clear()
{
    m_root = nullptr;
    m_skipStarts = false;
    m_maxGroup = 0;
    m_groups.clear();
    m_elements.clear();
    m_predefined.fill(nullptr);
    m_captureCount = 0;
    m_nesting = 0;
    m_numbered.clear();
    m_named.clear();
    m_recursions.clear();
    m_namedBackrefs.clear();
    m_namedConditions.clear();
}

void CRegexMatcher::Compile(const char* pattern, int32_t length, uint32_t flags)
{
    Clear();
    m_flags = flags;
    if (pattern == nullptr) {
        return;
    }
    // Kept for ParseConditional, which cuts the text of a condition out of the raw pattern. The
    // buffer belongs to the caller, so the pointer is dropped again at the end.
    m_pattern = pattern;
    m_tokens.Start(pattern, std::max(length, 0), flags);
    const IRegexElement* root = ParseAlternation(flags);
    // Group numbers and references are settled before the root is asked for its first bytes and
    // before any search can see it.
    FinishCompile(root);
    m_root = root;
    m_firstBytes.reset();
    // The skip loop in SearchIn only runs forward, so a leftward pattern never uses it. A root
    // that can match without consuming must be tried at every position, so only
    // REGEX_FIRST_CONSUMES turns it on.
    m_skipStarts = (flags & REGEX_RIGHT_TO_LEFT) == 0 && root != nullptr &&
        root->FirstBytes(&m_firstBytes) == REGEX_FIRST_CONSUMES;
    m_pattern = nullptr;
}

// Elements are immutable after compile, so every "\d" of one direction can share one set, built on
// first use. Entry 15, for example, is leftward with kind 7, the digits; the highest entry is 16,
// the last of the 17 slots.
const IRegexElement* CRegexMatcher::Predefined(int entry)
{
    if (m_predefined[entry] != nullptr) {
        return m_predefined[entry];
    }
    if (entry == PRE_EMPTY) {
        m_predefined[entry] = Make<CRegexEmpty>();
        return m_predefined[entry];
    }
    bool leftward = entry > 8;
    int kind = leftward ? entry - 8 : entry;
    bool negated = kind == PRE_ANY || kind == PRE_NOT_LF || kind == PRE_NOT_WORD || kind == PRE_NOT_SPACE ||
        kind == PRE_NOT_DIGIT;
    CRegexCharSet* set = Make<CRegexCharSet>(leftward, negated);
    switch (kind) {
    case PRE_NOT_LF:
        set->AddByte('\n');
        break;
    case PRE_WORD:
    case PRE_NOT_WORD:
        set->AddRange('A', 'Z');
        set->AddRange('a', 'z');
        set->AddRange('0', '9');
        set->AddByte('_');
        break;
    case PRE_SPACE:
    case PRE_NOT_SPACE:
        for (unsigned char b : {' ', '\t', '\r', '\n'}) {
            set->AddByte(b);
        }
        if (leftward) {
            set->AddByte('\f');
            set->AddByte('\v');
        }
        break;
    case PRE_DIGIT:
    case PRE_NOT_DIGIT:
        set->AddRange('0', '9');
        break;
    default:
        break;  // any byte: a negated empty set
    }
    m_predefined[entry] = set;
    return set;
}

// A leftward class is its entry plus 8, so "d" gives 7 or 15. The empty element has no leftward
// variant, and 0 + 8 would be PRE_NOT_DIGIT, so the default case returns before that sum.
const IRegexElement* CRegexMatcher::PredefinedClass(unsigned char letter, uint32_t flags)
{
    bool leftward = (flags & REGEX_RIGHT_TO_LEFT) != 0;
    int entry = PRE_EMPTY;
    switch (letter) {
    case 'w':
        entry = PRE_WORD;
        break;
    case 'W':
        entry = PRE_NOT_WORD;
        break;
    case 's':
        entry = PRE_SPACE;
        break;
    case 'S':
        entry = PRE_NOT_SPACE;
        break;
    case 'd':
        entry = PRE_DIGIT;
        break;
    case 'D':
        entry = PRE_NOT_DIGIT;
        break;
    case '.':
        entry = (flags & REGEX_SINGLE_LINE) != 0 ? PRE_ANY : PRE_NOT_LF;
        break;
    default:
        return Predefined(PRE_EMPTY);
    }
    return Predefined(leftward ? entry + 8 : entry);
}

// Valid only once FinishCompile has numbered the named groups; until then their delimiters still
// carry the -1 from ParseCapture. The first of several groups with one name is enough, since they
// share a number.
int32_t CRegexMatcher::FindNamedGroup(const std::string& name) const
{
    for (const Group& group : m_named) {
        if (SameName(group.name, name)) {
            return group.first->GetGroup();
        }
    }
    return -1;
}

// Works in a fixed order: build the group table, number the named groups, then resolve references,
// because FindNamedGroup reads the numbers given in the second step.
void CRegexMatcher::FinishCompile(const IRegexElement* root)
{
    m_groups.clear();
    // The root stands for group 0 and has no delimiters, which is why the search for recursion
    // targets starts at entry 1.
    m_groups.push_back(Group{root, nullptr, nullptr, {}});
    for (size_t number = 1; number < m_numbered.size(); ++number) {
        m_groups.push_back(m_numbered[number]);
    }

    // count hands out the next free number, while highest also covers names that are numbers
    // themselves. In "(a)(?<x>b)(?<x>c)(?<y>d)" the plain group is 1, both x groups get 2 and y
    // gets 3.
    int32_t count = m_captureCount;
    int32_t highest = m_captureCount;
    for (size_t i = 0; i < m_named.size(); ++i) {
        int32_t number = 0;
        if (!RegexNumberText(m_named[i].name, &number)) {
            number = -1;
            for (size_t earlier = 0; earlier < i; ++earlier) {
                if (SameName(m_named[earlier].name, m_named[i].name)) {
                    number = m_named[earlier].first->GetGroup();
                    break;
                }
            }
            if (number < 0) {
                number = ++count;
            }
        }
        // Both delimiters need the same number, since opening and closing look up the same slot of
        // the capture map.
        m_named[i].first->SetGroup(number);
        m_named[i].last->SetGroup(number);
        highest = std::max(highest, number);
        m_groups.push_back(m_named[i]);
    }
    m_maxGroup = highest;

    for (CRegexRecursion* recursion : m_recursions) {
        if (!recursion->GetName().empty()) {
            // An unknown name yields -1, and neither branch below then sets a target.
            recursion->SetGroup(FindNamedGroup(recursion->GetName()));
        }
        int32_t number = recursion->GetGroup();
        if (number == 0) {
            recursion->SetTarget(root);
        } else if (number > 0 && number <= m_maxGroup) {
            // Numbered groups precede named ones in the table, so a plain group wins over a named
            // group with the same number. The target includes the group's delimiters, so recursion
            // passes through them too.
            for (size_t entry = 1; entry < m_groups.size(); ++entry) {
                if (m_groups[entry].first != nullptr && m_groups[entry].first->GetGroup() == number) {
                    recursion->SetTarget(m_groups[entry].element);
                    break;
                }
            }
        }
    }
    for (CRegexBackref* backref : m_namedBackrefs) {
        backref->SetGroup(FindNamedGroup(backref->GetName()));
    }
    // A bare condition such as "(?(x)a|b)" may mean a group or a lookahead. If a group has that
    // name, the test switches to it; otherwise the lookahead built by ParseConditional stays.
    for (CRegexConditional* conditional : m_namedConditions) {
        int32_t number = FindNamedGroup(conditional->GetName());
        if (number >= 0) {
            conditional->SetGroupTest(number);
        }
    }
}

CRegexMatchResult CRegexMatcher::Search(const char* text, int32_t start, CRegexContext* context) const
{
    int32_t length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    return Search(text, length, start, context);
}

CRegexMatchResult CRegexMatcher::Search(const char* text, int32_t length, int32_t start, CRegexContext* context) const
{
    // Null text is accepted with length 0 and searched as empty text. The other cases return a
    // result without match and without error.
    if (m_root == nullptr || (text == nullptr && length > 0) || length < 0) {
        return {};
    }
    if (context != nullptr) {
        return SearchIn(*context, text, length, start);
    }
    CRegexContext own;
    return SearchIn(own, text, length, start);
}

CRegexMatchResult CRegexMatcher::SearchIn(CRegexContext& context, const char* text, int32_t length, int32_t start) const
{
    bool leftward = (m_flags & REGEX_RIGHT_TO_LEFT) != 0;
    if (start < 0) {
        start = leftward ? length : 0;
    } else if (start > length) {
        // A start beyond the text leaves nothing to try rightward, but a leftward search can still
        // begin at the text's end.
        if (!leftward) {
            return {};
        }
        start = length;
    }
    context.Reset(text, length, start);
    CRegexMatchResult result;
    try {
        // Both ends are included, because an empty match can stand at the text's end: length 3
        // from start 0 tries 0, 1, 2 and 3.
        for (int32_t position = start; leftward ? position >= 0 : position <= length; position += leftward ? -1 : 1) {
            if (m_skipStarts) {
                // Only where the first byte of a match can stand; at the text's end none can.
                while (position < length && !m_firstBytes[static_cast<unsigned char>(text[position])]) {
                    ++position;
                }
                if (position >= length) {
                    break;
                }
            }
            // Each position is a fresh attempt. Group 0 is opened here and closed by hand after
            // the match, as the root has no delimiters to do it.
            context.StartAt(position, m_maxGroup);
            context.OpenCapture(0);
            if (!m_root->Match(context)) {
                continue;
            }
            context.m_captures[context.m_captureMap[0]].end = context.m_pos;
            result.m_values.push_back(1);
            result.m_values.push_back(m_maxGroup);
            for (int32_t group = 0; group <= m_maxGroup; ++group) {
                int32_t index = context.m_captureMap[group];
                if (index < 0 || context.m_captures[index].end == -1) {  // no part, or never closed
                    result.m_values.push_back(-1);
                    result.m_values.push_back(-1);
                    continue;
                }
                const RegexCapture& record = context.m_captures[index];
                // Leftward a group opens at its larger position: a record with start 5 and end 2
                // is reported as 2 and 5.
                result.m_values.push_back(std::min(record.start, record.end));
                result.m_values.push_back(std::max(record.start, record.end));
            }
            return result;
        }
    } catch (RegexError error) {
        // An error ends the whole search, not just this position. The values are cleared so that
        // IsMatch stays false.
        result.m_values.clear();
        result.m_error = error;
    }
    return result;
}
