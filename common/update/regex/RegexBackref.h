// A back-reference: the text a group captured, matched again.
#pragma once

#include <cstdint>
#include <string>

#include "RegexElement.h"

// Resolved once when the compile ends; after that immutable (see IRegexElement for threads).
class CRegexBackref : public IRegexElement {
public:
    // name is empty for a back-reference by number.
    CRegexBackref(int32_t group, std::string name, bool leftward, bool ignoreCase);
    const std::string& GetName() const { return m_name; }
    void SetGroup(int32_t group) { m_group = group; }
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;

private:
    int32_t m_group;  // negative: refers to no group, never matches
    std::string m_name;
    bool m_leftward;
    bool m_ignoreCase;
};
