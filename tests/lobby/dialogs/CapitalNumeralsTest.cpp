// Bean amounts in capital numerals: the table of amounts and the tidy-up of zeros.
#include "lobby/dialogs/CapitalNumerals.h"

#include <gtest/gtest.h>

namespace {

// Pins the exact capital-numeral text for whole amounts, for amounts given as text, and the zero
// tidy-up done by ReplaceAll. Zero and negative amounts give an empty string.
TEST(CapitalNumerals, Amounts)
{
    struct Case {
        int32_t amount;
        const char* text;
    };
    const Case cases[] = {
        {100, "壹佰豆"},
        {1005, "壹仟零伍豆"},
        {10, "壹拾豆"},
        {20, "贰拾豆"},
        {100000, "壹拾万豆"},
        {1000000, "壹佰万豆"},
        {100000000, "壹亿豆"},
        {10010, "壹万零壹拾豆"},
        {100100, "壹拾万零壹佰豆"},
        {100000001, "壹亿零壹豆"},
        {2147483647, "贰拾壹亿肆仟柒佰肆拾捌万叁仟陆佰肆拾柒豆"},
        {1, "壹豆"},
        {0, ""},
        {-5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountToCapital(c.amount), c.text) << c.amount;
}

TEST(CapitalNumerals, TextAmounts)
{
    EXPECT_EQ(AmountTextToCapital("12.5"), "壹拾贰豆伍角");
    EXPECT_EQ(AmountTextToCapital("0.07"), "豆柒分");
    EXPECT_EQ(AmountTextToCapital("9999999999999"), "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖豆");
    // Thirteen digits are the most accepted: one more than the 9999999999999 above gives an empty
    // string.
    EXPECT_EQ(AmountTextToCapital("10000000000000"), "");
    EXPECT_EQ(AmountTextToCapital("1e300"), "");
}

TEST(CapitalNumerals, ReplaceAllSearchesAgainFromTheStart)
{
    // Each replacement starts over: four zeros become three, then two, then one. A single
    // left-to-right pass would stop at two.
    EXPECT_EQ(ReplaceAll("零零零零", "零零", "零"), "零");
    EXPECT_EQ(ReplaceAll("壹零角", "零角", ""), "壹");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

}  // namespace
