// The interface of every node of a compiled regular expression.
#pragma once

#include <bitset>

class CRegexContext;

// Bytes a match may begin with.
using RegexByteSet = std::bitset<256>;

// What an element says of the first byte of its matches (forward patterns only).
enum RegexFirst {
    REGEX_FIRST_ANY,  // it cannot tell: any byte, or none
    REGEX_FIRST_CONSUMES,  // every match consumes first one of the bytes it added
    REGEX_FIRST_EMPTY,  // it may match nothing; a match that consumes begins with a byte it added
};

// Elements hold no per-search state: a compiled tree is only read while searching, so any
// number of threads may search with it at once, each with its own context.
class IRegexElement {
public:
    // True when the element matches at the context's position; the position has then moved
    // past what was consumed and the element's backtracking entries are on the context's stack.
    virtual bool Match(CRegexContext& context) const = 0;
    // Called only after a successful Match or MatchNext of this element, in the reverse order
    // of those successes: finds the next way (true) or undoes everything since Match (false).
    virtual bool MatchNext(CRegexContext& context) const = 0;
    // Adds the bytes a forward match of the element can begin with (used to skip start positions).
    virtual RegexFirst FirstBytes(RegexByteSet*) const { return REGEX_FIRST_ANY; }
    virtual ~IRegexElement() = default;
};
