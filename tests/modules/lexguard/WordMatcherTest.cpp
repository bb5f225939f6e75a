// The word automaton: first word found, longest at one end, GBK character boundaries.
#include "modules/lexguard/WordMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MatchCase {
    const char* name;
    std::vector<std::string> words;
    std::string text;
    const char* expected;  // null for a clean text
};

// The case's name, so that test listings show it instead of the bytes of the record.
void PrintTo(const MatchCase& c, std::ostream* out)
{
    *out << c.name;
}

class WordMatcherCases : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WordMatcherCases, FindsTheFirstWordOnCharacterBoundaries)
{
    const MatchCase& c = GetParam();
    CWordMatcher matcher;
    for (const std::string& w : c.words)
        matcher.Add(w);
    matcher.Build();
    const char* found = matcher.Find(c.text.c_str());
    if (!c.expected) {
        EXPECT_EQ(found, nullptr) << found;
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found, c.expected);
    }
}

const MatchCase kCases[] = {
    {"ChineseWord", {"外挂", "私服"}, "我用外挂了", "外挂"},
    {"CleanText", {"外挂", "私服"}, "大家好，一起来玩", nullptr},
    {"WholeText", {"私服"}, "私服", "私服"},
    {"AtTheEnd", {"私服"}, "去玩私服", "私服"},
    {"EarliestEndWins", {"abcd", "bc"}, "xabcd", "bc"},
    {"LongestAtOneEnd", {"he", "she", "his", "hers"}, "ushers", "she"},
    {"FoundThroughFailureLinks", {"abcx", "bcd"}, "abcd", "bcd"},
    {"CaseMatters", {"fuck"}, "FUCK", nullptr},
    {"EmptyWordsIgnored", {"", "ab"}, "xxab", "ab"},
    // Bytes 1-2 of "\xC4\xB0" "\xA1\xA1" spell "\xB0\xA1" across two characters.
    {"NotAcrossTwoCharacters", {"\xB0\xA1"}, "\xC4\xB0\xA1\xA1", nullptr},
    {"OnABoundary", {"\xB0\xA1"}, "\xC4\xB0\xB0\xA1", "\xB0\xA1"},
    // "a" here is the second byte of "\x81\x61"; "ab" must not match from it.
    {"NotFromASecondByte",
     {"ab"},
     "\x81"
     "ab",
     nullptr},
    // The longer "\xC4\xB0\xA1" would begin on a second byte; the shorter one is whole.
    {"ShorterWordOnABoundary", {"\xC4\xB0\xA1", "\xB0\xA1"}, "\x81\xC4\xB0\xA1", "\xB0\xA1"},
    {"BeyondTheStackBuffer", {"私服"}, std::string(3000, 'x') + "私服", "私服"},
    {"LongCleanText", {"私服"}, std::string(5000, 'y'), nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, WordMatcherCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WordMatcher, NoWordsOrNoTextFindNothing)
{
    CWordMatcher empty;
    empty.Build();
    EXPECT_EQ(empty.Find("外挂"), nullptr);

    CWordMatcher matcher;
    matcher.Add("外挂");
    matcher.Build();
    EXPECT_EQ(matcher.Find(nullptr), nullptr);
    EXPECT_EQ(matcher.Find(""), nullptr);
}

}  // namespace
