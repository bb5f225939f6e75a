// Bean amounts in Chinese capital numerals ("壹佰豆"), as the bank pages show them under an amount.
#pragma once

// GBK texts. Safe from any thread.

#include <cstdint>
#include <string>

// Empty for zero and negative amounts.
std::string AmountToCapital(int32_t amount);
// The amount given as decimal text, taken to the nearest hundredth; empty (and a line on the
// standard output) when its integer part has more than 13 digits.
std::string AmountTextToCapital(const std::string& text);
// Every occurrence of the pattern replaced, searching again from the start after each, so that
// "零零零零" becomes one "零" under "零零". Texts and pattern are double-byte characters: matches
// are found at character boundaries only.
std::string ReplaceAll(std::string text, const std::string& pattern, const std::string& replacement);
