// Tests of the regular-expression engine: the documented edge cases, agreement with std::regex,
// and patterns that must end with an error instead of a crash or a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/update/regex/RegexContext.h"
#include "common/update/regex/RegexMatcher.h"
#include "tools/testkit/EventDeadline.h"

namespace {

// Runs patterns through CRegexMatcher and checks the reported spans, group numbers and errors
// against fixed expectations or std::regex. A search takes one path: a pattern is compiled with
// its flags, Search returns a CRegexMatchResult, and the test reads m_error, IsMatch and the group
// positions or the raw m_values. The table cases and several single tests go through Find, which
// builds a new matcher per call; tests about recompiling, start positions, a reused context or
// threads hold a matcher themselves. The later tests feed in patterns that are costly, deeply
// nested or pseudo-random, where ending in time with the right error matters more than the span.
const char* const kIpv4 =
    "((25[0-5])|(2[0-4]\\d)|(1\\d\\d)|([1-9]\\d)|\\d)(\\.((25[0-5])|(2[0-4]\\d)|(1\\d\\d)|([1-9]\\d)|\\d)){3}";

// A start of -1 lets the engine choose: the beginning of the text for a rightward pattern, its end
// under REGEX_RIGHT_TO_LEFT.
CRegexMatchResult Find(const std::string& pattern, const std::string& text, uint32_t flags = 0, int32_t start = -1)
{
    // Compile takes an explicit length, unlike the constructor calls elsewhere that pass only a
    // pattern and flags, so the std::string's own size decides where the pattern ends.
    CRegexMatcher matcher(nullptr, 0);
    matcher.Compile(pattern.data(), static_cast<int32_t>(pattern.size()), flags);
    return matcher.Search(text.data(), static_cast<int32_t>(text.size()), start, nullptr);
}

// One search: the span of group 0 expected, or -1 -1 for no match.
struct SpanCase {
    // Becomes part of the gtest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string pattern;
    uint32_t flags;
    std::string text;
    // A negative start marks a case that must not match; end is then not read.
    int32_t start;
    int32_t end;
};

// The case's name, so that test listings show it instead of the bytes of the record.
void PrintTo(const SpanCase& c, std::ostream* out)
{
    *out << c.name;
}

// Holds no state; it only ties the test body to the table of cases.
class RegexSpanTest : public testing::TestWithParam<SpanCase> {};

TEST_P(RegexSpanTest, FindsGroupZeroSpan)
{
    const SpanCase& c = GetParam();
    CRegexMatchResult result = Find(c.pattern, c.text, c.flags);
    // Checked for matching and non-matching cases alike, so a search that gave up cannot pass as
    // an honest "no match".
    EXPECT_EQ(result.m_error, REGEX_ERROR_NONE);
    if (c.start < 0) {
        EXPECT_FALSE(result.IsMatch());
        // A failed search leaves the whole value list empty, rather than filling it with -1 pairs.
        EXPECT_TRUE(result.m_values.empty());
        return;
    }
    ASSERT_TRUE(result.IsMatch());
    EXPECT_EQ(result.GroupStart(0), c.start);
    EXPECT_EQ(result.GroupEnd(0), c.end);
}

using std::string_literals::operator""s;

// Offsets count bytes, not characters. Many rows pin down behaviour that differs from other
// engines: a{1000} reads only three digits and so means a{100}, which matches 0 to 100 in 150 a's
// and nothing in 99. Likewise a{,5} drops its item and matches empty at 0, and in a+* the star is
// a plain byte, so aa* matches in full. Changing such a row changes what existing patterns mean.
const SpanCase kSpanCases[] = {
    {"Ipv4Private", kIpv4, 0, "192.168.1.1", 0, 11},
    {"Ipv4Ten", kIpv4, 0, "10.0.0.1", 0, 8},
    {"Ipv4NoneInHostName", kIpv4, 0, "update-host", -1, -1},
    {"Ipv4Unanchored", kIpv4, 0, "host1.2.3.4x", 4, 11},
    // Start positions are skipped by the first byte a match needs; these must still be found.
    {"FirstByteOtherCase", "abc", REGEX_IGNORE_CASE, "xxABC", 2, 5},
    {"FirstByteInlineCase", "(?i)b", 0, "aB", 1, 2},
    {"FirstByteOptional", "a?b", 0, "xxb", 2, 3},
    {"FirstByteEmptyAlternative", "(|a)b", 0, "xab", 1, 3},
    {"FirstByteAfterEmptyGroup", "()(x|y)z", 0, "aayz", 2, 4},
    {"FirstByteLastPosition", "z", 0, "aaz", 2, 3},
    {"FirstByteNever", "[^\\x00-\\xff]a", 0, "aaa", -1, -1},
    {"FirstByteLookbehind", "(?<=a)b", 0, "ab", 1, 2},
    {"FirstByteRightToLeft", "ab", REGEX_RIGHT_TO_LEFT, "xabab", 3, 5},
    {"StarOnEmptyText", "x*", 0, "", 0, 0},
    {"StrayCloseEndsPattern", "abc)def", 0, "xxabcdef", 2, 5},
    {"BracesWithoutMinimumDropItem", "a{,5}", 0, "aaa", 0, 0},
    {"BracesWithoutNumberDropItem", "a{x}", 0, "bbb", 0, 0},
    {"ThreeDigitsOnlyExact", "a{1000}", 0, std::string(150, 'a'), 0, 100},
    {"ThreeDigitsOnlyTooShort", "a{1000}", 0, std::string(99, 'a'), -1, -1},
    {"HexEscape", "\\x41", 0, "zA", 1, 2},
    {"UnicodeEscapeLowByte", "\\u0141", 0, "zA", 1, 2},
    {"BracedHexLowByte", "\\x{263A}", 0, "a:", 1, 2},
    {"DashLastInClass", "[a-]+", 0, "x-a-", 1, 4},
    {"EmptyClassMatchesNothing", "[]", 0, "abc", -1, -1},
    {"NegatedEmptyClassMatchesLineFeed", "[^]", 0, "\n", 0, 1},
    {"DollarOnlyAtVeryEnd", "a$", 0, "a\n", -1, -1},
    {"BigZBeforeFinalLineFeed", "a\\Z", 0, "a\n", 0, 1},
    {"BigZBeforeFinalCrLf", "a\\Z", 0, "a\r\n", 0, 1},
    {"NoLineStartInsideCrLf", "^\\n", REGEX_MULTI_LINE, "a\r\nb", -1, -1},
    {"NoLineEndInsideCrLf", "\\r$", REGEX_MULTI_LINE, "a\r\nb", -1, -1},
    {"LineStartAfterCrLf", "^b", REGEX_MULTI_LINE, "a\r\nb", 3, 4},
    {"LineEndBeforeCr", "a$", REGEX_MULTI_LINE, "a\r\nb", 0, 1},
    {"InlineIgnoreCase", "(?i)abc", 0, "ABC", 0, 3},
    {"ScopedIgnoreCase", "(?i:a)b", 0, "Ab", 0, 2},
    {"ScopedIgnoreCaseEndsWithGroup", "(?i:a)b", 0, "AB", -1, -1},
    {"BackrefToAbsentGroupFails", "(a)?\\1", 0, "b", -1, -1},
    {"BackrefToPresentGroup", "(a)?\\1", 0, "aa", 0, 2},
    {"RightwardSpaceExcludesFormFeed", "\\s", 0, "\f", -1, -1},
    {"LeftwardSpaceIncludesFormFeed", "\\s", REGEX_RIGHT_TO_LEFT, "\f", 0, 1},
    {"HighByteRange", "[\\x80-\\xff]+", 0, "a\x80\xc8\xff", 1, 4},
    {"FullByteRangeComparedUnsigned", "[\\x00-\\xff]+", 0, "a\x80\xff", 0, 3},
    {"RangeAcrossSignBoundary", "[\\x7f-\\x80]+", 0, "a\x7f\x80", 1, 3},
    {"RightToLeftStartsAtEnd", "ab", REGEX_RIGHT_TO_LEFT, "abab", 2, 4},
    // Further syntax, one case each.
    {"LazyStar", "a.*?c", 0, "abcbc", 0, 3},
    {"GreedyStar", "a.*c", 0, "abcbc", 0, 5},
    {"PossessiveGivesNothingBack", "a++a", 0, "aaa", -1, -1},
    {"AtomicGivesNothingBack", "(?>a|ab)c", 0, "abc", -1, -1},
    {"LookbehindBuiltLeftward", "(?<=ab)c", 0, "xacabc", 5, 6},
    {"NegativeLookahead", "a(?!b)", 0, "abac", 2, 3},
    {"RecursionBalancedParens", "\\((?:[^()]|(?R))*\\)", 0, "x(a(b)c)", 1, 8},
    {"RecursionByNumber", "(a(?1)?b)", 0, "aaabbb", 0, 6},
    {"ConditionalYes", "(a)?(?(1)b|c)", 0, "ab", 0, 2},
    {"ConditionalNo", "^(a)?(?(1)b|c)", 0, "c", 0, 1},
    {"ConditionalLookahead", "(?(?=a)ab|cd)", 0, "xcd", 1, 3},
    {"ConditionalByName", "(?<n>a)?(?(n)b|c)", 0, "ab", 0, 2},
    {"NamedBackref", "(?<q>[ab])\\k<q>", 0, "abba", 1, 3},
    {"NamedBackrefPython", "(?P<q>x)\\g'q'", 0, "axxb", 1, 3},
    {"BackrefIgnoreCase", "(a)\\1", REGEX_IGNORE_CASE, "aA", 0, 2},
    {"QuotedStretch", "\\Q.*\\E+", 0, "a.**", 1, 4},
    {"LowerCaseQuote", "\\LABC\\E", 0, "xabc", 1, 4},
    {"ExtendedDropsBlanksAndComments", "a b # comment\n c", REGEX_EXTENDED, "xabc", 1, 4},
    {"CommentGroup", "a(?#note)b", 0, "ab", 0, 2},
    {"PosixClassStandalone", "[:digit:]+", 0, "ab12c", 2, 4},
    {"PosixClassNested", "[[:upper:][:digit:]]+", 0, "abC1d", 2, 4},
    {"PosixClassNegated", "[[:^alpha:]]+", 0, "ab12c", 2, 4},
    {"PosixUnknownNeverMatches", "[[:bogus:]x]", 0, "ab", -1, -1},
    {"ClassIgnoreCaseWidened", "[a-c]+", REGEX_IGNORE_CASE, "xAbC", 1, 4},
    {"WordEdge", "\\bfoo\\b", 0, "afoo foo", 5, 8},
    {"NotWordEdge", "\\Boo", 0, "oo foo", 4, 6},
    {"GlobalSearchStart", "\\Gb", REGEX_GLOBAL, "ab", -1, -1},
    {"SearchStartWithoutGlobalMatchesAnywhere", "\\Gb", 0, "ab", 1, 2},
    {"DotSkipsLineFeed", "a.b", 0, "a\nb", -1, -1},
    {"SingleLineDot", "a.b", REGEX_SINGLE_LINE, "a\nb", 0, 3},
    {"InlineSingleLine", "(?s)a.b", 0, "a\nb", 0, 3},
    {"SecondQuantifierIsByte", "a+*", 0, "aa*", 0, 3},
    {"LoneQuantifierIsByte", "*a", 0, "x*a", 1, 3},
    {"LazyBounded", "a{2,4}?", 0, "aaaa", 0, 2},
    {"NestedLazyBacktracks", "(a+?)+?b", 0, "aaab", 0, 4},
    {"EmptyAlternativeMatchesEmpty", "a|", 0, "b", 0, 0},
    {"OptionsApplyToFollowingAlternatives", "x(?i)a|B", 0, "b", 0, 1},
    {"OptionsEndWithEnclosingGroup", "(?:(?i)a)b", 0, "AB", -1, -1},
    // References to groups that do not exist.
    {"BackrefBeyondHighestGroupNeverMatches", "a\\5", 0, "a", -1, -1},
    {"RecursionBeyondHighestGroupMatchesEmpty", "a(?5)", 0, "a", 0, 1},
    {"BackrefByUnknownNameNeverMatches", "a\\k<zz>", 0, "a", -1, -1},
    {"RecursionByUnknownNameMatchesEmpty", "a(?R<zz>)", 0, "a", 0, 1},
    {"ConditionByUnknownNameIsLookahead", "(?(zz)zzq|b)", 0, "xzzq", 1, 4},
    {"ConditionByUnknownNameFalse", "(?(zz)zzq|b)", 0, "zb", 1, 2},
    {"UnclosedGroupRunsToEnd", "(ab", 0, "xab", 1, 3},
    {"UnclosedClassRunsToEnd", "[ab", 0, "xb", 1, 2},
    {"UnclosedQuoteRunsToEnd", "\\Q(a", 0, "x(a", 1, 3},
};

// The generator replaces gtest's numeric suffixes with the case names, so a row can be selected by
// name and reordering the table does not rename tests.
INSTANTIATE_TEST_SUITE_P(Cases, RegexSpanTest, testing::ValuesIn(kSpanCases),
                         [](const testing::TestParamInfo<SpanCase>& info) { return info.param.name; });

TEST(RegexMatcherTest, StrayCloseCompilesLikeThePatternBeforeIt)
{
    // The unmatched parenthesis ends the pattern, so def is ignored: both matchers find 0 to 3 in
    // abcdef.
    CRegexMatcher cut("abc)def", 0);
    CRegexMatcher plain("abc", 0);
    EXPECT_EQ(cut.GetMaxGroupNumber(), plain.GetMaxGroupNumber());
    for (const char* text : {"abcdef", "abc", "ab", "xabcx", "def"}) {
        // Comparing the raw lists covers the group count and the positions at once; for ab and def
        // both lists must be empty.
        EXPECT_EQ(cut.Search(text, -1, nullptr).m_values, plain.Search(text, -1, nullptr).m_values) << text;
    }
}

TEST(RegexMatcherTest, ReportsEveryGroupWithUntakenOnesAsMinusOne)
{
    CRegexMatchResult result = Find("(a)|b", "b");
    // The list begins with a 1 and the highest group number, followed by a start and end pair for
    // each group from 0 up. Here the highest number is 1, group 0 spans 0 to 1, and group 1 took
    // no part, hence -1 and -1.
    EXPECT_EQ(result.m_values, (std::vector<int32_t>{1, 1, 0, 1, -1, -1}));
}

TEST(RegexMatcherTest, NamedGroupsOfOneNameShareANumber)
{
    CRegexMatchResult result = Find("(?<x>a)(?<X>b)", "ab");
    ASSERT_TRUE(result.IsMatch());
    // Names are compared without regard to case, so x and X are both group 1 and the highest
    // number stays 1.
    EXPECT_EQ(result.m_values[1], 1);
    // The later capture replaces the earlier one: the group reports b at 1 to 2, not a at 0 to 1.
    EXPECT_EQ(result.GroupStart(1), 1);
    EXPECT_EQ(result.GroupEnd(1), 2);
}

TEST(RegexMatcherTest, NamedGroupsAreNumberedAfterCaptureGroups)
{
    CRegexMatchResult result = Find("(?<n>a)(b)(?<5>c)", "abc");
    ASSERT_TRUE(result.IsMatch());
    // A name made of digits is taken as the group number itself, which raises the highest number
    // to 5 although the pattern has three groups.
    EXPECT_EQ(result.m_values[1], 5);
    EXPECT_EQ(result.GroupStart(1), 1);  // (b) is group 1
    EXPECT_EQ(result.GroupStart(2), 0);  // n follows the capture groups
    EXPECT_EQ(result.GroupStart(5), 2);
    // Number 3 belongs to no group; the gap below 5 is still reported, as -1.
    EXPECT_EQ(result.GroupStart(3), -1);
}

TEST(RegexMatcherTest, LeftwardGroupsReportOrderedPositions)
{
    CRegexMatchResult result = Find("(a)(b)", "xab", REGEX_RIGHT_TO_LEFT);
    // Matching runs from right to left, yet each pair still has its smaller offset first: group 0
    // is 1 to 3, group 1 is 1 to 2 and group 2 is 2 to 3.
    EXPECT_EQ(result.m_values, (std::vector<int32_t>{1, 2, 1, 3, 1, 2, 2, 3}));
}

TEST(RegexMatcherTest, StartPositionRules)
{
    CRegexMatcher matcher("a", 0);
    // The a at 0 lies before the start position and is passed over.
    EXPECT_EQ(matcher.Search("aba", 1, nullptr).GroupStart(0), 2);
    // The text has 3 bytes, so a rightward start of 4 is past its end and finds nothing.
    EXPECT_FALSE(matcher.Search("aba", 4, nullptr).IsMatch());
    CRegexMatcher leftward("a", REGEX_RIGHT_TO_LEFT);
    // A leftward search uses only the bytes before its start: the a at 2 would end at 3, so the
    // one at 0 is found.
    EXPECT_EQ(leftward.Search("aba", 2, nullptr).GroupStart(0), 0);
    // Past the end, a leftward start counts as the end of the text, where a rightward one fails.
    EXPECT_EQ(leftward.Search("aba", 99, nullptr).GroupStart(0), 2);
}

TEST(RegexMatcherTest, EmptyMatcherFindsNothing)
{
    // Find starts from this same state, so a search before the first Compile must simply report
    // nothing.
    CRegexMatcher matcher(nullptr, 0);
    EXPECT_TRUE(matcher.Search("abc", -1, nullptr).m_values.empty());
}

TEST(RegexMatcherTest, RecompileReplacesThePattern)
{
    CRegexMatcher matcher("(a)(b)", 0);
    matcher.Compile("c", 1, 0);
    // The two groups of the first pattern must be gone; a leftover count would add pairs to each
    // result.
    EXPECT_EQ(matcher.GetMaxGroupNumber(), 0);
    EXPECT_EQ(matcher.Search("abc", -1, nullptr).GroupStart(0), 2);
}

TEST(RegexMatcherTest, CallerContextIsResetBetweenSearches)
{
    CRegexMatcher matcher("(b+)", 0);
    CRegexContext context;
    EXPECT_EQ(matcher.Search("abbb", -1, &context).GroupEnd(1), 4);
    // The second match is shorter than the first, so a capture left over in the context would show
    // up as an end of 4 instead of 2.
    EXPECT_EQ(matcher.Search("xb", -1, &context).GroupEnd(1), 2);
}

TEST(RegexMatcherTest, SearchesFromSeveralThreadsAtOnce)
{
    // Search is callable on a const matcher, and with a null context the caller shares no search
    // state between the threads.
    const CRegexMatcher matcher(kIpv4, 0);
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never reallocates under them, and each thread
    // adds only to its own element.
    std::vector<int> found(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&matcher, &found, t] {
            for (int i = 0; i < 500; ++i) {
                found[t] += matcher.Search("srv 10.1.2.3 x", -1, nullptr).IsMatch() ? 1 : 0;
            }
        });
    }
    // The threads hold references to matcher and found, so they must be joined before the counts
    // are read and before these locals go away.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(found, (std::vector<int>{500, 500, 500, 500}));
}

// Patterns on which this engine and ECMAScript std::regex must give the same groups.
struct AgreeCase {
    // Only syntax that both engines read the same way belongs here; the engine's own rules are
    // covered by the span table.
    const char* pattern;
    std::vector<std::string> texts;
};

TEST(RegexMatcherTest, AgreesWithStdRegex)
{
    const AgreeCase cases[] = {
        {"a+b", {"aab", "b", "xaaab"}},
        {"a*?b", {"aab", "b", "ccc"}},
        {"(ab|a)c", {"abc", "ac", "abac"}},
        {"(a|ab)(c|bcd)(d*)", {"abcd", "acd"}},
        {"[a-c]+", {"xxabcabd", "zzz"}},
        {"\\d{2,3}", {"a1b22c3333", "1"}},
        {"x(y|z)*w", {"xyzyw", "xw", "xyq"}},
        {"^abc$", {"abc", "abcd", "xabc"}},
        {"\\bfoo\\b", {"foo", "afoo foo", "foobar"}},
        {"(?:ab)+", {"ababa", "ba"}},
        {"a{2}", {"a", "aaa"}},
        {"a{2,}", {"aaaa", "a"}},
        {"[^a-c]+", {"abcdef", "abc"}},
        {"(a)(b)?", {"a", "ab", "b"}},
        {"a.c", {"abc", "a\nc", "axxc"}},
        {"(\\w+)@(\\w+)\\.com", {"mail me@host.com now", "@.com"}},
        {"(?=ab)a", {"aab", "ac"}},
        {"(?!b)\\w", {"bbc", "bb"}},
        {"colou?r", {"color", "colour", "colouur"}},
        {"(a*)b\\1", {"aabaa", "aaba", "b"}},
        {"(\\d+)-(\\d+)", {"tel 12-345", "1-"}},
        {"[\\w.]+", {"a.b_c d", "  "}},
        {"\\s+\\S", {"a  b", "   "}},
        {"(a|b|c)+?c", {"abcabc", "ab"}},
        {"(?:a|(b))c", {"ac", "bc"}},
        {"\\D+", {"12ab34", "123"}},
    };
    for (const AgreeCase& c : cases) {
        std::regex reference(c.pattern, std::regex::ECMAScript);
        for (const std::string& text : c.texts) {
            // The smatch holds iterators into text, which stays alive in the case table while m is
            // read.
            std::smatch m;
            bool found = std::regex_search(text, m, reference);
            CRegexMatchResult result = Find(c.pattern, text);
            ASSERT_EQ(result.IsMatch(), found) << c.pattern << " on " << text;
            if (!found) {
                continue;
            }
            // m.size() counts group 0 while the list holds the highest group number, hence the
            // added 1: (a)(b)? gives 2 on one side and 3 on the other.
            ASSERT_EQ(static_cast<size_t>(result.m_values[1]) + 1, m.size()) << c.pattern;
            for (size_t group = 0; group < m.size(); ++group) {
                // std::regex gives an unmatched group a position at the end of the text, so it has
                // to be turned into -1 by hand. For (a)(b)? on a, group 2 would otherwise be
                // expected at 1.
                int32_t start = m[group].matched ? static_cast<int32_t>(m.position(group)) : -1;
                int32_t end = m[group].matched ? start + static_cast<int32_t>(m.length(group)) : -1;
                EXPECT_EQ(result.GroupStart(static_cast<int32_t>(group)), start)
                    << c.pattern << " on " << text << " group " << group;
                EXPECT_EQ(result.GroupEnd(static_cast<int32_t>(group)), end)
                    << c.pattern << " on " << text << " group " << group;
            }
        }
    }
}

// Patterns that would backtrack for ages, recurse without end or nest without end.
TEST(RegexMatcherTest, PathologicalPatternsEndWithAnError)
{
    // Long enough that nested repeats without a final b have far too many ways to split the text
    // to try them one by one.
    const std::string many(40, 'a');
    struct Case {
        std::string pattern;
        std::string text;
        RegexError error;
    };
    // The recursion rows mark both sides of the limit: a(?R)? goes one level deeper for each of
    // 120 a's and must pass, while (a(?1)b) has no way to stop recursing and runs into the limit
    // within 1000 a's. (?R) alone recurses without consuming a byte.
    const Case cases[] = {
        {"((a+)+)+b", many, REGEX_ERROR_STEPS},
        {"(a?){30}a{30}", many, REGEX_ERROR_STEPS},
        {"(a*){20}b", many, REGEX_ERROR_STEPS},
        {"(?R)", "abc", REGEX_ERROR_RECURSION},
        {"a(?R)?", many + many + many, REGEX_ERROR_NONE},
        {"(a(?1)b)", std::string(1000, 'a') + std::string(1000, 'b'), REGEX_ERROR_RECURSION},
        {"(?:a(?R)|b)", "ab", REGEX_ERROR_NONE},
    };
    for (const Case& c : cases) {
        CRegexMatchResult result = Find(c.pattern, c.text);
        EXPECT_EQ(result.m_error, c.error) << c.pattern;
        // An error must never come with a match. For the rows without an error only the error code
        // is checked, not whether something was found.
        if (c.error != REGEX_ERROR_NONE) {
            EXPECT_FALSE(result.IsMatch()) << c.pattern;
        }
    }
}

// Work the step count did not see: comparing long captures again, and clearing the map of very
// many groups at every start position. Each search must end well within a second or so; the
// bound below only catches the minutes these took before.
TEST(RegexMatcherTest, BackReferencesAndManyGroupsStayWithinTheBudget)
{
    // Created before the first search because it covers the three searches together; it is read
    // only once, at the end.
    EventDeadline bound(40000);
    // At the first position the capture takes all 1048576 bytes and gives them back one by one.
    // From half that length down, \1 fits and compares up to 524288 bytes again before x fails, so
    // these comparisons must count towards the step budget.
    CRegexMatchResult backref = Find("(a*)\\1x", std::string(1 << 20, 'a'));
    EXPECT_FALSE(backref.IsMatch());
    EXPECT_EQ(backref.m_error, REGEX_ERROR_STEPS);

    std::string groups;
    for (int i = 0; i < 20000; ++i) {
        groups += "(a)";
    }
    // Only the last byte can start a match, and there the second group already fails. The budget
    // must not be spent on resetting 20000 groups at each of the other positions, so the expected
    // result is a plain "no match" without an error.
    CRegexMatchResult many = Find(groups, std::string(1 << 20, 'b') + "a");
    EXPECT_FALSE(many.IsMatch());
    EXPECT_EQ(many.m_error, REGEX_ERROR_NONE);
    // Captures of many groups opened and given back again and again.
    CRegexMatchResult nested = Find("(?:" + groups.substr(0, 3000) + ")*c", std::string(200000, 'a'));
    // The 3000 bytes kept are 1000 whole groups, so 200000 a's allow 200 rounds that must be given
    // back because no c follows. Whether this ends by running out of steps is left open.
    EXPECT_FALSE(nested.IsMatch());
    EXPECT_FALSE(bound.Passed());
}

TEST(RegexMatcherTest, DeepNestingCompilesAndSearchesWithoutCrashing)
{
    const int depth = 100000;
    std::string pattern = std::string(depth, '(') + "a" + std::string(depth, ')');
    CRegexMatcher matcher(pattern.c_str(), 0);
    // The pattern opens 100000 groups, but the compiler stops nesting at its limit, so the group
    // count stays within it.
    EXPECT_LE(matcher.GetMaxGroupNumber(), kRegexMaxNesting);
    std::string text = std::string(depth, '(') + "a";
    matcher.Search(text.c_str(), -1, nullptr);  // ends, whatever it finds

    std::string lookarounds;
    for (int i = 0; i < depth; ++i) {
        lookarounds += "(?=";
    }
    // None of these lookaheads is closed; an open group runs to the end of the pattern, so this
    // tests nesting without any closing parentheses.
    matcher.Compile(lookarounds.c_str(), static_cast<int32_t>(lookarounds.size()), 0);
    matcher.Search("x", -1, nullptr);

    // Recursion through many nested groups: the machine stack limit ends it.
    std::string recursive = std::string(150, '(') + "a(?R)?b" + std::string(150, ')');
    matcher.Compile(recursive.c_str(), static_cast<int32_t>(recursive.size()), 0);
    // Each a consumed leads one recursion deeper, and each recursion enters 150 more groups, so
    // the stack grows much faster than the text is read.
    std::string deepText = std::string(2000, 'a') + std::string(2000, 'b');
    CRegexMatchResult deep = matcher.Search(deepText.c_str(), -1, nullptr);
    EXPECT_EQ(deep.m_error, REGEX_ERROR_RECURSION);

    std::string allowed;  // nesting within the limit keeps its meaning
    for (int i = 0; i < kRegexMaxNesting; ++i) {
        allowed += "(?=";
    }
    matcher.Compile(allowed.c_str(), static_cast<int32_t>(allowed.size()), 0);
    // Exactly the permitted number of lookaheads around an empty pattern, which matches empty at
    // the first position. A limit that is one too strict would show here.
    EXPECT_TRUE(matcher.Search("x", -1, nullptr).IsMatch());
}

TEST(RegexMatcherTest, EveryBytePatternCompilesAndSearches)
{
    // A fixed pseudo-random corpus of short patterns over the syntax bytes.
    const char alphabet[] = "ab()[]{}|*+?.^$\\-:<>=!#PRQEkgdswxu0123,'i ";
    // A constant seed gives the same 3000 patterns on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // Relies on unsigned 32-bit wraparound. The result comes from bits 16 to 30 because the
        // low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string pattern;
        // Lengths run from 0 to 15, so empty patterns are part of the corpus.
        int length = static_cast<int>(next() % 16);
        for (int j = 0; j < length; ++j) {
            // The 1 taken off keeps the string's terminating zero byte out of the patterns.
            pattern.push_back(alphabet[next() % (sizeof(alphabet) - 1)]);
        }
        CRegexMatcher matcher(nullptr, 0);
        // Values from 0 to 63 switch the six lowest flag bits in arbitrary combinations.
        matcher.Compile(pattern.data(), static_cast<int32_t>(pattern.size()), next() % 64);
        CRegexMatchResult result = matcher.Search("ab(a)[b]{1}xx aab", -1, nullptr);
        if (result.IsMatch()) {
            // Two leading values plus a pair for each group including group 0: with a highest
            // number of 2 the list has 2 + 2 * 3 = 8 entries. Searches that find nothing or end in
            // an error only have to return.
            EXPECT_EQ(result.m_values.size(), 2u + 2u * (static_cast<size_t>(result.m_values[1]) + 1)) << pattern;
        }
    }
}

}  // namespace
