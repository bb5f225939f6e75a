// The interface of every node of a compiled regular expression.
#pragma once

class CRegexContext;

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
    virtual ~IRegexElement() = default;
};
