// A recursion into a group of the pattern, or into the whole pattern.
#pragma once

#include <cstdint>
#include <string>

#include "RegexElement.h"

// Resolved once when the compile ends; after that immutable (see IRegexElement for threads).
class CRegexRecursion : public IRegexElement {
public:
    // name is empty for a recursion by number.
    CRegexRecursion(int32_t group, std::string name);
    const std::string& GetName() const { return m_name; }
    int32_t GetGroup() const { return m_group; }
    void SetGroup(int32_t group) { m_group = group; }
    void SetTarget(const IRegexElement* target) { m_target = target; }

    // Unresolved: matches empty once.
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;

private:
    int32_t m_group;
    std::string m_name;
    const IRegexElement* m_target = nullptr;
};
