// A compiled regular expression over 8-bit text, with its search.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RegexElement.h"
#include "RegexMatchResult.h"
#include "RegexTokenizer.h"

class CRegexContext;
class CRegexCharSet;
class CRegexGroupDelimiter;
class CRegexRecursion;
class CRegexBackref;
class CRegexConditional;

// Compile flags; the inline letters (?smgi) change the first four inside a pattern.
enum RegexFlags : uint32_t {
    REGEX_SINGLE_LINE = 1,  // "." also matches the line feed
    REGEX_MULTI_LINE = 2,  // "^" and "$" match at line starts and ends
    REGEX_GLOBAL = 4,  // "\G" tests where the search began; without it "\G" matches everywhere
    REGEX_IGNORE_CASE = 8,  // ASCII letters without regard to case
    REGEX_RIGHT_TO_LEFT = 16,  // matched leftward, start positions tried from the end
    REGEX_EXTENDED = 32,  // white space and "#" comments dropped from the pattern
};

// Deeper groups are read as ordinary bytes, so that no pattern can exhaust the stack.
constexpr int32_t kRegexMaxNesting = 200;

// Thread contract: Compile must not overlap any search of the same matcher; a compiled matcher
// is only read while searching, so searches may run at the same time from any threads as long
// as each uses its own context (or none).
class CRegexMatcher {
public:
    CRegexMatcher(const char* pattern, uint32_t flags);
    ~CRegexMatcher();
    CRegexMatcher(const CRegexMatcher&) = delete;
    CRegexMatcher& operator=(const CRegexMatcher&) = delete;

    // Replaces whatever was compiled before; a null pattern leaves the matcher empty. Every
    // byte string compiles to some pattern.
    void Compile(const char* pattern, int32_t length, uint32_t flags);

    // Searches from start (negative: the text's start, or its end for a leftward pattern).
    // context may be null; a context passed in is reset and used.
    CRegexMatchResult Search(const char* text, int32_t start, CRegexContext* context) const;
    CRegexMatchResult Search(const char* text, int32_t length, int32_t start, CRegexContext* context) const;

    int32_t GetMaxGroupNumber() const { return m_maxGroup; }

private:
    // One capture group of the table: the element recursion enters and its delimiters.
    struct Group {
        const IRegexElement* element = nullptr;
        CRegexGroupDelimiter* first = nullptr;
        CRegexGroupDelimiter* last = nullptr;
        std::string name;  // named groups only
    };

    void Clear();
    // Creates an element owned by the matcher.
    template <class T, class... Args> T* Make(Args&&... args)
    {
        auto element = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = element.get();
        m_elements.push_back(std::move(element));
        return raw;
    }
    const IRegexElement* Predefined(int entry);
    const IRegexElement* PredefinedClass(unsigned char letter, uint32_t flags);
    CRegexMatchResult SearchIn(CRegexContext& context, const char* text, int32_t length, int32_t start) const;

    // Grammar (RegexMatcherParse.cpp), each on the tokenizer's current token.
    const IRegexElement* ParseAlternation(uint32_t flags);
    const IRegexElement* ParseSequence(uint32_t& flags);
    const IRegexElement* ParseItem(uint32_t& flags);
    const IRegexElement* ParseAtom(uint32_t& flags);
    const IRegexElement* ParseQuantifier(const IRegexElement* atom);
    const IRegexElement* ParseRun(uint32_t flags);
    const IRegexElement* ParseClass(uint32_t flags);
    const IRegexElement* ParsePosix(uint32_t flags);
    const IRegexElement* ParseAssertion(uint32_t flags);
    const IRegexElement* ParseBackref(uint32_t flags);
    const IRegexElement* ParseGroup(uint32_t& flags);
    const IRegexElement* ParseSpecialGroup(uint32_t& flags);
    const IRegexElement* ParseCapture(uint32_t flags, int32_t number, const std::string* name);
    const IRegexElement* ParseRecursion();
    const IRegexElement* ParseConditional(uint32_t flags);
    const IRegexElement* ParseOptions(uint32_t& flags);
    int32_t ReadNumber(int32_t maxDigits);
    std::string ReadName(char close);
    void SkipBlanks();
    void CloseGroup();
    // End of compile: the group table, numbers of named groups, and every reference by name.
    void FinishCompile(const IRegexElement* root);
    int32_t FindNamedGroup(const std::string& name) const;

    const IRegexElement* m_root = nullptr;
    uint32_t m_flags = 0;
    // Set when every match must begin with one of m_firstBytes: other start positions are skipped.
    bool m_skipStarts = false;
    RegexByteSet m_firstBytes;
    int32_t m_maxGroup = 0;
    std::vector<Group> m_groups;  // entry 0 the root, then numbered groups, then named groups
    std::vector<std::unique_ptr<IRegexElement>> m_elements;
    std::array<const IRegexElement*, 17> m_predefined{};

    // State of one compile.
    CRegexTokenizer m_tokens;
    const char* m_pattern = nullptr;
    int32_t m_captureCount = 0;
    int32_t m_nesting = 0;
    std::vector<Group> m_numbered;
    std::vector<Group> m_named;
    std::vector<CRegexRecursion*> m_recursions;
    std::vector<CRegexBackref*> m_namedBackrefs;
    std::vector<CRegexConditional*> m_namedConditions;
};
