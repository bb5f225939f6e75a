// A conditional: the yes branch or the no branch, chosen by a group test or a condition element.
#pragma once

#include <cstdint>
#include <string>

#include "RegexElement.h"

// Resolved once when the compile ends; after that immutable (see IRegexElement for threads).
class CRegexConditional : public IRegexElement {
public:
    // With a condition element the group number is not used; no may be null (matches empty).
    CRegexConditional(int32_t group, const IRegexElement* condition, const IRegexElement* yes, const IRegexElement* no);
    // A condition given as a name that names no group yet; resolved when the compile ends.
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& GetName() const { return m_name; }
    // Turns the condition into a test of the group, dropping the condition element.
    void SetGroupTest(int32_t group);

    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;

private:
    bool TestCondition(CRegexContext& context) const;

    int32_t m_group;
    const IRegexElement* m_condition;
    const IRegexElement* m_yes;
    const IRegexElement* m_no;
    std::string m_name;
};
