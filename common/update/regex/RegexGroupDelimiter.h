// One end of a capture group: records where the group starts or ends.
#pragma once

#include <cstdint>

#include "RegexElement.h"

// The group number of a named group is set once when the compile ends; after that the
// element is immutable (see IRegexElement for threads).
class CRegexGroupDelimiter : public IRegexElement {
public:
    CRegexGroupDelimiter(int32_t group, bool opens);
    void SetGroup(int32_t group) { m_group = group; }
    int32_t GetGroup() const { return m_group; }
    bool Match(CRegexContext& context) const override;
    bool MatchNext(CRegexContext& context) const override;
    RegexFirst FirstBytes(RegexByteSet* set) const override;

private:
    bool MatchOpen(CRegexContext& context) const;
    bool MatchClose(CRegexContext& context) const;

    int32_t m_group;
    bool m_opens;
};
