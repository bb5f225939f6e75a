// Regular expressions: any pattern with any flags, searched over any text.
#include "common/update/regex/RegexContext.h"
#include "common/update/regex/RegexMatcher.h"

#include <cstring>
#include <string>

// Input: one byte of flags, the pattern, a NUL, the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t flags = data[0] & 63u;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t restSize = size - 1;
    const void* nul = std::memchr(rest, 0, restSize);
    const size_t patternSize = nul ? static_cast<size_t>(static_cast<const char*>(nul) - rest) : restSize;
    const std::string pattern(rest, patternSize);
    const std::string text = nul ? std::string(rest + patternSize + 1, restSize - patternSize - 1) : std::string();
    CRegexMatcher matcher(nullptr, 0);
    matcher.Compile(pattern.data(), static_cast<int32_t>(pattern.size()), flags);
    CRegexContext context;
    matcher.Search(text.data(), static_cast<int32_t>(text.size()), -1, &context);
    matcher.Search(text.data(), static_cast<int32_t>(text.size()), static_cast<int32_t>(text.size() / 2), &context);
    return 0;
}
