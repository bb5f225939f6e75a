// The compiler of CRegexMatcher: the grammar that turns tokens into a tree of elements.
#include <climits>

#include "RegexAlternation.h"
#include "RegexAtomic.h"
#include "RegexBackref.h"
#include "RegexBoundary.h"
#include "RegexBytes.h"
#include "RegexCharSet.h"
#include "RegexConditional.h"
#include "RegexEmpty.h"
#include "RegexGroupDelimiter.h"
#include "RegexLookaround.h"
#include "RegexMatcher.h"
#include "RegexPosixClass.h"
#include "RegexRecursion.h"
#include "RegexRepeatFixed.h"
#include "RegexRepeatGreedy.h"
#include "RegexRepeatLazy.h"
#include "RegexRepeatPossessive.h"
#include "RegexSearchStart.h"
#include "RegexSequence.h"
#include "RegexString.h"

namespace {

// Stands for "no upper limit" in ParseQuantifier. The repeat elements receive maximum minus
// minimum, so "{2,}" passes INT32_MAX - 2 and not this value itself.
constexpr int32_t kUnbounded = INT32_MAX;

bool IsLeftward(uint32_t flags)
{
    return (flags & REGEX_RIGHT_TO_LEFT) != 0;
}

bool IsIgnoreCase(uint32_t flags)
{
    return (flags & REGEX_IGNORE_CASE) != 0;
}

bool IsQuantifier(const RegexToken& token)
{
    return token.Is('*') || token.Is('+') || token.Is('?') || token.Is('{');
}

// Special tokens are excluded even when their byte is a digit, so ReadNumber takes ordinary digits
// only.
bool IsDigitToken(const RegexToken& token)
{
    return !token.special && token.byte >= '0' && token.byte <= '9';
}

bool IsClassLetter(const RegexToken& token)
{
    return token.Is('d') || token.Is('D') || token.Is('s') || token.Is('S') || token.Is('w') || token.Is('W');
}

}  // namespace

// flags is a copy, yet ParseSequence may change it, so an option set in one alternative holds for
// the later ones and ends with the group. In "(a(?i)b|c)d" the b and c ignore case, the a and d do
// not.
const IRegexElement* CRegexMatcher::ParseAlternation(uint32_t flags)
{
    std::vector<const IRegexElement*> alternatives;
    for (;;) {
        alternatives.push_back(ParseSequence(flags));
        if (!m_tokens.Current().Is('|')) {
            break;
        }
        m_tokens.Advance();
    }
    // A single alternative needs no choice, so it is returned without a wrapper.
    if (alternatives.size() == 1) {
        return alternatives[0];
    }
    return Make<CRegexAlternation>(std::move(alternatives));
}

// Stops in front of "|", ")" or the end without consuming it, so that the caller decides what the
// token means. Every ParseItem call must consume at least one token, or this loop would not end.
const IRegexElement* CRegexMatcher::ParseSequence(uint32_t& flags)
{
    std::vector<const IRegexElement*> items;
    for (;;) {
        const RegexToken& token = m_tokens.Current();
        if (token.IsEnd() || token.Is('|') || token.Is(')')) {
            break;
        }
        items.push_back(ParseItem(flags));
    }
    // Covers "()" and the empty side of "a|": nothing between two stops becomes the shared empty
    // element.
    if (items.empty()) {
        return Predefined(0);
    }
    if (items.size() == 1) {
        return items[0];
    }
    // Items stay in pattern order, and the direction is passed on separately. No option letter
    // changes REGEX_RIGHT_TO_LEFT, so the flags at the end still give the direction every item was
    // built with.
    return Make<CRegexSequence>(std::move(items), IsLeftward(flags));
}

// Takes at most one quantifier for each atom. A second one starts the next item and reaches
// ParseRun as a plain byte, so "a**b" is any number of a, followed by the text "*b".
const IRegexElement* CRegexMatcher::ParseItem(uint32_t& flags)
{
    const IRegexElement* atom = ParseAtom(flags);
    if (!IsQuantifier(m_tokens.Current())) {
        return atom;
    }
    return ParseQuantifier(atom);
}

const IRegexElement* CRegexMatcher::ParseAtom(uint32_t& flags)
{
    const RegexToken& token = m_tokens.Current();
    if (!token.special) {
        return ParseRun(flags);
    }
    switch (token.byte) {
    case '.':
    case 'd':
    case 'D':
    case 's':
    case 'S':
    case 'w':
    case 'W': {
        const IRegexElement* element = PredefinedClass(token.byte, flags);
        m_tokens.Advance();
        return element;
    }
    case '[':
        // A "[" directly followed by ":" is a POSIX class standing outside brackets; any other "["
        // opens an ordinary set.
        return m_tokens.Next().Is(':') ? ParsePosix(flags) : ParseClass(flags);
    case '^':
    case '$':
    case 'A':
    case 'Z':
    case 'z':
    case 'b':
    case 'B':
    case 'G':
        return ParseAssertion(flags);
    case '\\':
    case 'g':
    case 'k':
        return ParseBackref(flags);
    case '(':
        return ParseGroup(flags);
    default:
        return ParseRun(flags);  // a quantifier with nothing before it, a lone "}" and the like
    }
}

// Collects as many literal bytes as possible into one string element, but keeps a quantified byte
// apart. For "abc+" the first call stops before c and returns "ab"; the next returns "c" alone, so
// the "+" repeats only that.
const IRegexElement* CRegexMatcher::ParseRun(uint32_t flags)
{
    std::string bytes;
    for (;;) {
        const RegexToken& token = m_tokens.Current();
        // The first byte is taken whatever its token is, which guarantees progress when ParseAtom
        // sends a special token here. After that only ordinary tokens and "}" extend the run.
        if (!bytes.empty() && (token.special && !token.Is('}'))) {
            break;
        }
        if (IsQuantifier(m_tokens.Next())) {
            if (bytes.empty()) {  // the byte stands alone so that the quantifier takes it only
                bytes.push_back(static_cast<char>(token.byte));
                m_tokens.Advance();
            }
            break;
        }
        bytes.push_back(static_cast<char>(token.byte));
        m_tokens.Advance();
    }
    return Make<CRegexString>(std::move(bytes), IsLeftward(flags), IsIgnoreCase(flags));
}

// Reduces every quantifier to a minimum and a maximum, then picks the element by the suffix: none
// is greedy, "?" lazy, "+" possessive. The atom is already built and is only wrapped here.
const IRegexElement* CRegexMatcher::ParseQuantifier(const IRegexElement* atom)
{
    int32_t minimum = 0;
    int32_t maximum = kUnbounded;
    const RegexToken& token = m_tokens.Current();
    if (token.Is('*')) {
        m_tokens.Advance();
    } else if (token.Is('+')) {
        minimum = 1;
        m_tokens.Advance();
    } else if (token.Is('?')) {
        maximum = 1;
        m_tokens.Advance();
    } else {  // braces
        m_tokens.Advance();
        SkipBlanks();
        minimum = ReadNumber(3);
        if (minimum < 0) {
            minimum = 0;  // no number: 0 to 0
            maximum = 0;
        } else {
            // With no comma the count is exact, so "{3}" means 3 to 3. A comma without a second
            // number lifts the limit instead.
            maximum = minimum;
            if (IsDigitToken(m_tokens.Current())) {
                m_tokens.Advance();  // a fourth digit ends the number; the rest up to "}" is ignored
            } else {
                SkipBlanks();
                if (m_tokens.Current().IsOrdinary(',')) {
                    m_tokens.Advance();
                    SkipBlanks();
                    maximum = ReadNumber(3);
                    if (maximum < 0) {
                        maximum = kUnbounded;
                    }
                }
            }
        }
        // Whatever was not understood is skipped up to "}", or to the end of the pattern when
        // there is none, so malformed braces still compile.
        while (!m_tokens.Current().IsEnd() && !m_tokens.Current().Is('}')) {
            m_tokens.Advance();
        }
        if (m_tokens.Current().Is('}')) {
            m_tokens.Advance();
        }
    }
    // Reversed bounds are raised to the minimum: "{5,2}" repeats exactly 5 times. This also keeps
    // maximum - minimum from going negative below.
    if (maximum < minimum) {
        maximum = minimum;
    }
    if (maximum == minimum) {
        // The suffix has no effect on a fixed count, but must be consumed here; left in place, it
        // would be read as a literal byte by the next item.
        if (m_tokens.Current().Is('?') || m_tokens.Current().Is('+')) {
            m_tokens.Advance();
        }
        // "{0}" drops the atom from the tree, but a capture group inside it was already registered
        // while parsing. In "(a){0}(?1)" the recursion still finds group 1.
        if (maximum == 0) {
            return Predefined(0);
        }
        return Make<CRegexRepeatFixed>(atom, minimum);
    }
    if (m_tokens.Current().Is('?')) {
        m_tokens.Advance();
        // The repeat elements take the required count and the number of optional extras: "{2,5}"
        // becomes 2 and 3.
        return Make<CRegexRepeatLazy>(atom, minimum, maximum - minimum);
    }
    if (m_tokens.Current().Is('+')) {
        m_tokens.Advance();
        return Make<CRegexRepeatPossessive>(atom, minimum, maximum - minimum);
    }
    return Make<CRegexRepeatGreedy>(atom, minimum, maximum - minimum);
}

const IRegexElement* CRegexMatcher::ParseClass(uint32_t flags)
{
    m_tokens.Advance();  // "["
    bool negated = m_tokens.Current().Is('^');
    if (negated) {
        m_tokens.Advance();
    }
    bool leftward = IsLeftward(flags);
    CRegexCharSet* set = Make<CRegexCharSet>(leftward, negated);
    for (;;) {
        const RegexToken& token = m_tokens.Current();
        if (token.IsEnd() || token.Is(']')) {
            break;
        }
        if (token.Is('[')) {
            // ParsePosix always creates a CRegexPosixClass, so the cast holds. It has also
            // consumed its tokens, so no Advance follows.
            set->AddPosix(*static_cast<const CRegexPosixClass*>(ParsePosix(flags)));
            continue;
        }
        if (IsClassLetter(token)) {
            // The cast relies on IsClassLetter: each of those six letters maps to a CRegexCharSet,
            // never to the empty element.
            set->AddClass(*static_cast<const CRegexCharSet*>(PredefinedClass(token.byte, flags)));
            m_tokens.Advance();
            continue;
        }
        // A range needs "-" next and an ordinary token after it. In "[a-c]" all three tokens are
        // consumed together; in "[a-]" the token after "-" is the special "]", so a and "-" are
        // added as single bytes.
        if (m_tokens.Next().Is('-') && !m_tokens.After().special) {
            set->AddRange(token.byte, m_tokens.After().byte);
            m_tokens.Advance();
            m_tokens.Advance();
            m_tokens.Advance();
            continue;
        }
        set->AddByte(token.byte);
        m_tokens.Advance();
    }
    if (m_tokens.Current().Is(']')) {
        m_tokens.Advance();
    }
    // Runs after the loop so that every member of the set, whether byte, range or class, is
    // already there to be widened.
    if (IsIgnoreCase(flags)) {
        set->WidenCase();
    }
    return set;
}

const IRegexElement* CRegexMatcher::ParsePosix(uint32_t flags)
{
    m_tokens.Advance();  // "["
    // The colon is optional because ParseClass sends every "[" found inside a set here, with or
    // without one.
    if (m_tokens.Current().Is(':')) {
        m_tokens.Advance();
    }
    bool negated = m_tokens.Current().Is('^');
    if (negated) {
        m_tokens.Advance();
    }
    std::string name;
    // Everything before "]" goes into the name, including the closing colon: "[:digit:]" yields
    // "digit:". CRegexPosixClass therefore has to be given names in that form.
    while (!m_tokens.Current().IsEnd() && !m_tokens.Current().Is(']')) {
        name.push_back(static_cast<char>(m_tokens.Current().byte));
        m_tokens.Advance();
    }
    if (m_tokens.Current().Is(']')) {
        m_tokens.Advance();
    }
    return Make<CRegexPosixClass>(name, negated, IsLeftward(flags));
}

const IRegexElement* CRegexMatcher::ParseAssertion(uint32_t flags)
{
    // Saved first, because the switch runs after the token has been consumed.
    unsigned char letter = m_tokens.Current().byte;
    m_tokens.Advance();
    // Matters only for "^" and "$"; the letters A, z and Z keep their meaning in multi-line mode.
    bool multiLine = (flags & REGEX_MULTI_LINE) != 0;
    switch (letter) {
    case '^':
        return Make<CRegexBoundary>(multiLine ? REGEX_LINE_START : REGEX_TEXT_START, false);
    case '$':
        return Make<CRegexBoundary>(multiLine ? REGEX_LINE_END : REGEX_TEXT_END, false);
    case 'A':
        return Make<CRegexBoundary>(REGEX_TEXT_START, false);
    case 'z':
        return Make<CRegexBoundary>(REGEX_TEXT_END, false);
    case 'Z':
        return Make<CRegexBoundary>(REGEX_TEXT_END_FINAL, false);
    case 'b':
        return Make<CRegexBoundary>(REGEX_WORD_EDGE, false);
    case 'B':
        // The second argument negates the test, so "\B" is the same word edge check as "\b" with
        // the answer reversed.
        return Make<CRegexBoundary>(REGEX_WORD_EDGE, true);
    default:  // "G"
        if ((flags & REGEX_GLOBAL) != 0) {
            return Make<CRegexSearchStart>();
        }
        return Predefined(0);
    }
}

// Accepts digits directly, or after "g" and "k" also a name in "<>" or single quotes. A name that
// is itself a number is treated like digits.
const IRegexElement* CRegexMatcher::ParseBackref(uint32_t flags)
{
    bool backslash = m_tokens.Current().Is('\\');
    m_tokens.Advance();
    int32_t group = 0;
    std::string name;
    bool byName = false;
    if (backslash || IsDigitToken(m_tokens.Current())) {
        // At most three digits belong to the reference, so "\1234" refers to group 123 and is
        // followed by a literal 4.
        group = ReadNumber(3);
    } else if (m_tokens.Current().IsOrdinary('<') || m_tokens.Current().IsOrdinary('\'')) {
        char close = m_tokens.Current().byte == '<' ? '>' : '\'';
        m_tokens.Advance();
        name = ReadName(close);
        byName = !RegexNumberText(name, &group);
    }
    if (byName) {
        // The number stays -1 until FinishCompile looks the name up, so the group may stand later
        // in the pattern than the reference.
        CRegexBackref* backref = Make<CRegexBackref>(-1, name, IsLeftward(flags), IsIgnoreCase(flags));
        m_namedBackrefs.push_back(backref);
        return backref;
    }
    return Make<CRegexBackref>(group < 0 ? 0 : group, std::string(), IsLeftward(flags), IsIgnoreCase(flags));
}

const IRegexElement* CRegexMatcher::ParseGroup(uint32_t& flags)
{
    // Every nested group comes through here, so this one counter bounds the depth of the recursive
    // descent. ParseRun still consumes the "(", so parsing goes on.
    if (m_nesting >= kRegexMaxNesting) {
        return ParseRun(flags);  // too deep: the "(" is an ordinary byte
    }
    ++m_nesting;
    m_tokens.Advance();  // "("
    const IRegexElement* group;
    if (m_tokens.Current().Is('?')) {
        m_tokens.Advance();
        group = ParseSpecialGroup(flags);
    } else {
        // The number is taken before the body is parsed, so groups count by their opening
        // parenthesis: in "((a)b)" the outer group is 1 and the inner one 2.
        group = ParseCapture(flags, ++m_captureCount, nullptr);
    }
    --m_nesting;
    return group;
}

// After "(?": every kind of group that is not a plain capture group.
const IRegexElement* CRegexMatcher::ParseSpecialGroup(uint32_t& flags)
{
    const RegexToken& token = m_tokens.Current();
    const RegexToken& next = m_tokens.Next();
    if (token.Is('(')) {
        return ParseConditional(flags);
    }
    // Special tokens other than "(" start no group kind listed below; the ")" of "(?)", for
    // instance, is handled by ParseOptions.
    if (token.special) {
        return ParseOptions(flags);
    }
    switch (token.byte) {
    case ':': {
        m_tokens.Advance();
        // ParseAlternation gets a copy of the flags, so options set inside the group end with it.
        // The group itself needs no element, and its body is returned directly.
        const IRegexElement* body = ParseAlternation(flags);
        CloseGroup();
        return body;
    }
    case '=':
    case '!': {
        // Read before advancing, since token is a reference obtained from the tokenizer and must
        // not be relied on afterwards.
        bool positive = token.byte == '=';
        m_tokens.Advance();
        // A lookahead always reads rightward, even inside a lookbehind or a leftward pattern, so
        // the flag is removed for its body.
        const IRegexElement* body = ParseAlternation(flags & ~REGEX_RIGHT_TO_LEFT);
        CloseGroup();
        return Make<CRegexLookaround>(body, positive);
    }
    case '>': {
        m_tokens.Advance();
        const IRegexElement* body = ParseAlternation(flags);
        CloseGroup();
        return Make<CRegexAtomic>(body);
    }
    case '<':
        if (next.IsOrdinary('=') || next.IsOrdinary('!')) {
            bool positive = next.byte == '=';
            m_tokens.Advance();
            m_tokens.Advance();
            // The leftward flag is what makes this a lookbehind: the body is matched from the
            // position back towards the text's start.
            const IRegexElement* body = ParseAlternation(flags | REGEX_RIGHT_TO_LEFT);
            CloseGroup();
            return Make<CRegexLookaround>(body, positive);
        }
        // A "<" without "=" or "!" after it opens a named group, just like a single quote.
        [[fallthrough]];
    case '\'': {
        char close = token.byte == '<' ? '>' : '\'';
        m_tokens.Advance();
        std::string name = ReadName(close);
        return ParseCapture(flags, -1, &name);
    }
    case 'P':
        if (next.IsOrdinary('<') || next.IsOrdinary('\'')) {
            char close = next.byte == '<' ? '>' : '\'';
            m_tokens.Advance();
            m_tokens.Advance();
            std::string name = ReadName(close);
            return ParseCapture(flags, -1, &name);
        }
        // Without a name after it, "P" is only an unknown option letter, which ParseOptions
        // ignores.
        return ParseOptions(flags);
    case 'R':
        m_tokens.Advance();
        return ParseRecursion();
    default:
        if (IsDigitToken(token)) {
            // The digit is left as the current token, because ParseRecursion still has to read it
            // as the number.
            return ParseRecursion();
        }
        return ParseOptions(flags);
    }
}

// A capture group: by number, or named (number -1, numbered when the compile ends).
const IRegexElement* CRegexMatcher::ParseCapture(uint32_t flags, int32_t number, const std::string* name)
{
    bool leftward = IsLeftward(flags);
    // Leftward the last delimiter is matched first, so it opens the group.
    CRegexGroupDelimiter* first = Make<CRegexGroupDelimiter>(number, !leftward);
    CRegexGroupDelimiter* last = Make<CRegexGroupDelimiter>(number, leftward);
    const IRegexElement* body = ParseAlternation(flags);
    CloseGroup();
    // The parts are listed in pattern order in both directions; the leftward argument makes the
    // sequence start from its last part.
    const IRegexElement* sequence = Make<CRegexSequence>(std::vector<const IRegexElement*>{first, body, last},
                                                         leftward);
    Group group{sequence, first, last, name != nullptr ? *name : std::string()};
    if (name != nullptr) {
        // Added only after the body is parsed, so an inner named group comes before the outer one.
        // FinishCompile numbers in this order: in "(?<x>(?<y>a))" y becomes 1 and x becomes 2.
        m_named.push_back(group);
    } else {
        // Inner groups finish first, so number 2 may be stored before number 1; the gap is filled
        // when the outer group ends. Slot 0 stays unused.
        if (m_numbered.size() <= static_cast<size_t>(number)) {
            m_numbered.resize(static_cast<size_t>(number) + 1);
        }
        m_numbered[number] = group;
    }
    return sequence;
}

// After "(?R" or at the digits of "(?n)": a recursion by number or by name.
const IRegexElement* CRegexMatcher::ParseRecursion()
{
    SkipBlanks();
    int32_t group = 0;
    std::string name;
    if (m_tokens.Current().IsOrdinary('<') || m_tokens.Current().IsOrdinary('\'')) {
        char close = m_tokens.Current().byte == '<' ? '>' : '\'';
        m_tokens.Advance();
        name = ReadName(close);
        // A numeric name counts as a number. It is cleared so that FinishCompile uses the number
        // and does not look for a group of that name.
        if (RegexNumberText(name, &group)) {
            name.clear();
        }
    } else {
        group = ReadNumber(3);
        // "(?R)" has no digits, and 0 makes the whole pattern the target.
        if (group < 0) {
            group = 0;
        }
    }
    while (!m_tokens.Current().IsEnd() && !m_tokens.Current().Is(')')) {
        m_tokens.Advance();
    }
    CloseGroup();
    CRegexRecursion* recursion = Make<CRegexRecursion>(name.empty() ? group : -1, name);
    // The target cannot be set yet: the group may still be open, as in a recursion into itself, or
    // come later. FinishCompile goes through this list.
    m_recursions.push_back(recursion);
    return recursion;
}

// At the "(" after "(?": the condition, the yes branch and the optional no branch.
const IRegexElement* CRegexMatcher::ParseConditional(uint32_t flags)
{
    int32_t group = -1;
    const IRegexElement* condition = nullptr;
    std::string name;
    if (m_tokens.Next().Is('?')) {
        // A copy, so that an option group used as the condition does not change the flags of the
        // branches.
        uint32_t conditionFlags = flags;
        condition = ParseGroup(conditionFlags);  // a group such as (?=...) is the condition itself
    } else {
        m_tokens.Advance();  // "("
        int32_t textStart = m_tokens.Current().pos;
        // Whether the parentheses hold a number, a name or a pattern is known only from their full
        // text, so they are parsed as a pattern first. For "(?(1)a|b)" that result is not used and
        // group becomes 1.
        const IRegexElement* pattern = ParseAlternation(flags & ~REGEX_RIGHT_TO_LEFT);
        // Must be taken before CloseGroup, which moves past the ")" and would put it into the
        // text.
        int32_t textEnd = m_tokens.Current().pos;
        CloseGroup();
        std::string text(m_pattern + textStart, m_pattern + textEnd);
        if (!RegexNumberText(text, &group)) {
            group = -1;
            // The text may still be the name of a group defined later, so the lookahead and the
            // name are both kept until FinishCompile decides.
            condition = Make<CRegexLookaround>(pattern, true);
            name = text;
        }
    }
    uint32_t branchFlags = flags;
    // The yes branch is a single sequence, so the first "|" separates it from the no branch.
    // Further bars belong to the no branch: "(?(1)a|b|c)" is a, or else b or c. Options set in the
    // yes branch carry over through branchFlags.
    const IRegexElement* yes = ParseSequence(branchFlags);
    const IRegexElement* no = nullptr;
    if (m_tokens.Current().Is('|')) {
        m_tokens.Advance();
        no = ParseAlternation(branchFlags);
    }
    CloseGroup();
    CRegexConditional* conditional = Make<CRegexConditional>(group, condition, yes, no);
    if (!name.empty()) {
        conditional->SetName(name);
        m_namedConditions.push_back(conditional);
    }
    return conditional;
}

// After "(?": option letters, then ")" (the rest of the enclosing group), ":" or "(" (a body).
const IRegexElement* CRegexMatcher::ParseOptions(uint32_t& flags)
{
    // Letters are gathered in two masks and applied at the end. "(?i-s:x)" puts ignore-case into
    // set and single-line into clear, and the body gets both changes.
    uint32_t set = 0;
    uint32_t clear = 0;
    bool clearing = false;
    for (;;) {
        const RegexToken& token = m_tokens.Current();
        if (token.IsEnd() || token.Is(')')) {
            CloseGroup();
            // Changes the caller's flags, so the option holds for the items that follow in the
            // enclosing group. Clearing comes last and wins: "(?i-i)" switches the option off.
            flags = (flags | set) & ~clear;
            return Predefined(0);
        }
        // The ":" is consumed, but a "(" is left in place, since it already opens the first group
        // of the body.
        if (token.IsOrdinary(':') || token.Is('(')) {
            if (token.IsOrdinary(':')) {
                m_tokens.Advance();
            }
            const IRegexElement* body = ParseAlternation((flags | set) & ~clear);
            CloseGroup();
            return body;
        }
        uint32_t bit = 0;
        switch (token.byte) {
        case 'i':
        case 'I':
            bit = REGEX_IGNORE_CASE;
            break;
        case 'm':
        case 'M':
            bit = REGEX_MULTI_LINE;
            break;
        case 's':
        case 'S':
            bit = REGEX_SINGLE_LINE;
            break;
        case 'g':
        case 'G':
            bit = REGEX_GLOBAL;
            break;
        case '-':
            // There is no way back: every letter after the first "-" is cleared.
            clearing = true;
            break;
        default:
            break;  // other bytes are ignored
        }
        (clearing ? clear : set) |= bit;
        m_tokens.Advance();
    }
}

// Up to maxDigits digit tokens; -1 when there is none.
int32_t CRegexMatcher::ReadNumber(int32_t maxDigits)
{
    int32_t value = -1;
    for (int32_t digits = 0; digits < maxDigits && IsDigitToken(m_tokens.Current()); ++digits) {
        // The -1 gives way to 0 at the first digit, so "07" reads as 7. The callers pass 3 as the
        // limit, which keeps the value at 999 or less.
        value = (value < 0 ? 0 : value * 10) + (m_tokens.Current().byte - '0');
        m_tokens.Advance();
    }
    return value;
}

// The bytes up to the closing byte, which is consumed; a name never closed runs to the end.
std::string CRegexMatcher::ReadName(char close)
{
    std::string name;
    // Compares the byte alone, so the closing byte ends the name whether its token is special or
    // ordinary.
    while (!m_tokens.Current().IsEnd() && m_tokens.Current().byte != static_cast<unsigned char>(close)) {
        name.push_back(static_cast<char>(m_tokens.Current().byte));
        m_tokens.Advance();
    }
    if (!m_tokens.Current().IsEnd()) {
        m_tokens.Advance();
    }
    return name;
}

// Skips ordinary spaces only; tabs and line feeds stay and end the number being read.
void CRegexMatcher::SkipBlanks()
{
    while (m_tokens.Current().IsOrdinary(' ')) {
        m_tokens.Advance();
    }
}

// A group missing its ")" ends at the end of the pattern.
void CRegexMatcher::CloseGroup()
{
    // After a body the current token is either ")" or the end, so nothing of the pattern is lost
    // when this consumes nothing.
    if (m_tokens.Current().Is(')')) {
        m_tokens.Advance();
    }
}
