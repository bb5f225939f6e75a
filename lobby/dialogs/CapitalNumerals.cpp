// Bean amounts in Chinese capital numerals ("壹佰豆"), as the bank pages show them under an amount.
#include "CapitalNumerals.h"

#include "foundation/base/Diagnostics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns an amount into capital numerals in two stages: AmountTextToCapital writes each digit with
// its unit, zeros included, and TidyZeros then shortens the runs of zeros. AmountToCapital turns
// away zero and negative amounts first, since the text version drops the sign.
const char* const kDigits[10] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
const char* const kIntegerUnits[13] = {"豆", "拾", "佰", "仟", "万", "拾", "佰", "仟", "亿", "拾", "佰", "仟", "万"};
const char* const kDecimalUnits[2] = {"角", "分"};
constexpr size_t kMostIntegerDigits = 13;

std::string TidyZeros(std::string text)
{
    // For 10050 the text "壹万零仟零佰伍拾零豆零角零分" becomes "壹万零零伍拾零豆零角零分" here and "壹万零伍拾豆" at the end.
    for (const char* unit : {"零仟", "零佰", "零拾"})
        text = ReplaceAll(text, unit, "零");
    for (const char* unit : {"亿", "万", "豆"}) {
        text = ReplaceAll(text, "零零零", "零");
        text = ReplaceAll(text, "零零", "零");
        text = ReplaceAll(text, std::string("零") + unit, unit);
    }
    text = ReplaceAll(text, "零角", "");
    text = ReplaceAll(text, "零分", "");
    // 100000000 has come down to "壹亿万豆" by now, as its empty 万 group left only the unit.
    return ReplaceAll(text, "亿万", "亿");
}

}  // namespace

std::string ReplaceAll(std::string text, const std::string& pattern, const std::string& replacement)
{
    // An empty pattern would match forever, as would a replacement that contains the pattern.
    if (pattern.empty())
        return text;
    for (;;) {
        size_t at = text.find(pattern);
        // An odd offset is the second byte of a character, so a match there would join halves of
        // two neighbours.
        while (at != std::string::npos && at % 2 != 0)
            at = text.find(pattern, at + 1);
        if (at == std::string::npos)
            return text;
        text.replace(at, pattern.size(), replacement);
    }
}

std::string AmountTextToCapital(const std::string& text)
{
    const double value = std::fabs(std::strtod(text.c_str(), nullptr));
    // Checked before rounding as well, so that the hundredths always fit a 64-bit integer.
    std::string digits = value < 1e13 ? std::to_string(std::llround(value * 100)) : std::string(16, '0');
    // 0.05 is "5" in hundredths and becomes "005": one integer digit and two decimals.
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    const size_t integerDigits = digits.size() - 2;
    // The 16 zeros standing for a too large value count as 14 integer digits and end here, as does
    // a value that rounding lifts to 1e13.
    if (integerDigits > kMostIntegerDigits) {
        Diagnose("输入数据过大！（整数部分最多13位！）\n", Console::Output);
        return {};
    }
    std::string result;
    for (size_t i = 0; i < integerDigits; ++i)
        result.append(kDigits[digits[i] - '0']).append(kIntegerUnits[integerDigits - 1 - i]);
    for (size_t i = 0; i < 2; ++i)
        result.append(kDigits[digits[integerDigits + i] - '0']).append(kDecimalUnits[i]);
    return TidyZeros(result);
}

std::string AmountToCapital(int32_t amount)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(amount));
    if (!(std::strtod(text, nullptr) > 0))
        return {};
    return AmountTextToCapital(text);
}
