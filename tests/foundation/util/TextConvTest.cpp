// Tests of the UTF-8 / UTF-16 / GBK conversions.
#include "foundation/util/TextConv.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

// Converts byte strings and UTF-16 strings in each direction and compares the results with byte
// sequences written out by hand. Two parameterised suites share one case type and pass a pointer
// with a length, so zero bytes inside the input count as data. The other tests cover the wide
// forms, the forms that return a string, and calls from several threads. The constants hold one
// two-character text in three encodings, so the expected result of one direction can be the input
// of another.
const std::string kGameUtf8 = "\xE6\xB8\xB8\xE6\x88\x8F"s;  // "游戏" in UTF-8
const std::string kGameGbk = "\xD3\xCE\xCF\xB7"s;  // "游戏" in GBK
const std::u16string kGameWide = u"\u6E38\u620F";

// The name also becomes the suffix of the generated test name, so it must be unique within its
// suite and made of letters and digits.
struct NarrowCase {
    const char* name;
    std::string input;
    std::string expected;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const NarrowCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextConvUtf8ToAnsi : public ::testing::TestWithParam<NarrowCase> {};
class TextConvAnsiToUtf8 : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(TextConvUtf8ToAnsi, ConvertsExactRange)
{
    // Starts out filled, so a conversion that appended, or left the output alone on empty input,
    // would fail.
    std::string out = "old content";
    Utf8ToAnsi(GetParam().input.data(), GetParam().input.size(), &out);
    EXPECT_EQ(out, GetParam().expected);
}

TEST_P(TextConvAnsiToUtf8, ConvertsExactRange)
{
    std::string out = "old content";
    AnsiToUtf8(GetParam().input.data(), GetParam().input.size(), &out);
    EXPECT_EQ(out, GetParam().expected);
}

// The four bytes of the unmappable character give one '?', not four. The literal after \xFF is
// split because 'b' is a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(Cases, TextConvUtf8ToAnsi,
                         ::testing::Values(NarrowCase{"Game", kGameUtf8, kGameGbk}, NarrowCase{"Empty", "", ""},
                                           NarrowCase{"EmbeddedZeros", "a\0b\0\0"s, "a\0b\0\0"s},
                                           NarrowCase{"Euro", "\xE2\x82\xAC", "\x80"},
                                           NarrowCase{"NotInGbk", "x\xF0\x9F\x98\x80y", "x?y"},
                                           NarrowCase{"BrokenUtf8",
                                                      "a\xFF"
                                                      "b",
                                                      "a?b"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A lead byte without a valid trail costs one '?' and nothing else: D3 followed by a space keeps
// the space. The "Literal" case holds only when narrow literals are compiled as GBK, where that
// character is D6 D0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextConvAnsiToUtf8,
    ::testing::Values(NarrowCase{"Game", kGameGbk, kGameUtf8}, NarrowCase{"Empty", "", ""},
                      NarrowCase{"FixedField", "abc"s + std::string(48, '\0'), "abc"s + std::string(48, '\0')},
                      NarrowCase{"LoneLeadByteAtEnd", "ab\xD3", "ab?"},
                      NarrowCase{"LeadByteWithBadTrail",
                                 "\xD3"
                                 " x",
                                 "? x"},
                      NarrowCase{"Euro", "\x80", "\xE2\x82\xAC"}, NarrowCase{"Literal", "中", "\xE4\xB8\xAD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextConvTest, FixedFieldKeepsItsLengthAndReadsAsTheText)
{
    const std::string field = "abc"s + std::string(48, '\0');
    std::string out;
    AnsiToUtf8(field.data(), field.size(), &out);
    ASSERT_EQ(out.size(), 51u);
    // The C-string comparison stops at the first zero, while the size above counts all 3 + 48
    // bytes.
    EXPECT_STREQ(out.c_str(), "abc");
}

TEST(TextConvTest, WideDirections)
{
    std::string narrow;
    // A single unit with no terminator after it: the length of 1 is what bounds the read.
    const char16_t middle = u'\u4E2D';
    WideToUtf8(&middle, 1, &narrow);
    EXPECT_EQ(narrow, "\xE4\xB8\xAD");

    std::u16string wide;
    Utf8ToWide(kGameUtf8.data(), kGameUtf8.size(), &wide);
    EXPECT_EQ(wide, kGameWide);
    AnsiToWide(kGameGbk.data(), kGameGbk.size(), &wide);
    EXPECT_EQ(wide, kGameWide);
    WideToAnsi(kGameWide.data(), kGameWide.size(), &narrow);
    EXPECT_EQ(narrow, kGameGbk);

    const std::u16string withZero = u"a\0b"s;
    WideToUtf8(withZero.data(), withZero.size(), &narrow);
    EXPECT_EQ(narrow, "a\0b"s);

    // A lone surrogate becomes U+FFFD in UTF-8; an unmappable pair becomes one '?' in GBK.
    const std::u16string lone = u"x\xD800y";
    WideToUtf8(lone.data(), lone.size(), &narrow);
    EXPECT_EQ(narrow, "x\xEF\xBF\xBDy");
    // The character takes two UTF-16 units, D83D DE00, so four units go in and three bytes come
    // out.
    const std::u16string pair = u"x\U0001F600y";
    WideToAnsi(pair.data(), pair.size(), &narrow);
    EXPECT_EQ(narrow, "x?y");

    // The output still holds the text from the conversions above, so zero length has to clear it.
    Utf8ToWide("", 0, &wide);
    EXPECT_TRUE(wide.empty());
}

TEST(TextConvTest, ConvenienceFormsRoundTrip)
{
    EXPECT_EQ(Utf8ToAnsi(kGameUtf8), kGameGbk);
    EXPECT_EQ(AnsiToUtf8(kGameGbk), kGameUtf8);
    // The even length matters: 100000 bytes make 50000 whole two-byte characters, while an odd
    // count would end in a lone lead byte and come back as '?'.
    const std::string longText(100000, '\xB0');  // 0xB0 0xB0 ... is a run of "啊"-row characters
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(longText)), longText);
}

TEST(TextConvTest, ManyThreadsConvertAtOnce)
{
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the vector is not resized while they run, so no
    // lock is needed; the counts are read after the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i)
                if (AnsiToUtf8(kGameGbk) != kGameUtf8 || Utf8ToAnsi(kGameUtf8) != kGameGbk)
                    ++failures[t];
        });
    for (auto& thread : threads)
        thread.join();
    for (int count : failures)
        EXPECT_EQ(count, 0);
}

}  // namespace
