// The order in which update servers are tried: host names, preferred IPv4, other IPv4.
#include "ServerAddressList.h"

#include <random>

#include "foundation/base/Clock.h"
#include "regex/RegexMatcher.h"

namespace {

// Turns the server entries into one order of trying and hands it out address by address. The
// constructor sorts the entries into three groups, draws a lead from each group that has entries
// and appends the rest of that group in the order given. PopNext then empties a queue copied from
// that order, while the ordered list stays whole.
const char* const kIpv4Pattern =
    "((25[0-5])|(2[0-4]\\d)|(1\\d\\d)|([1-9]\\d)|\\d)(\\.((25[0-5])|(2[0-4]\\d)|(1\\d\\d)|([1-9]\\d)|\\d)){3}";

}  // namespace

bool IsHostName(const std::string& address)
{
    static const CRegexMatcher ipv4(kIpv4Pattern, 0);  // initialised once, safely from any thread
    CRegexMatchResult result = ipv4.Search(address.data(), static_cast<int32_t>(address.size()), -1, nullptr);
    return !(result.IsMatch());
}

CServerAddressList::CServerAddressList(const std::vector<UpdateServerEntry>& entries, int32_t preferredType)
    : CServerAddressList(entries, preferredType, static_cast<uint32_t>(GetTickMs()))
{}

CServerAddressList::CServerAddressList(const std::vector<UpdateServerEntry>& entries, int32_t preferredType,
                                       uint32_t seed)
{
    if (entries.empty()) {
        return;
    }
    std::minstd_rand random(seed);
    std::vector<const UpdateServerEntry*> groups[3];  // host names, preferred IPv4, other IPv4
    for (const UpdateServerEntry& entry : entries) {
        // The type matters only for numeric addresses; a host name joins the first group whatever
        // its type.
        int group = IsHostName(entry.address) ? 0 : entry.type == preferredType ? 1 : 2;
        groups[group].push_back(&entry);
    }
    for (const std::vector<const UpdateServerEntry*>& group : groups) {
        if (group.empty()) {
            continue;
        }
        m_current = group[random() % group.size()]->address;
        m_ordered.push_back(m_current);
        for (const UpdateServerEntry* entry : group) {
            // Compares addresses, not entries, so repeats of the lead are dropped while repeats of
            // another address stay: A, B, A, B with lead A gives A, B, B.
            if (entry->address != m_current) {
                m_ordered.push_back(entry->address);
            }
        }
    }
    m_remaining.assign(m_ordered.begin(), m_ordered.end());
}

std::string CServerAddressList::PopNext()
{
    if (m_remaining.empty()) {
        return std::string();
    }
    m_current = m_remaining.front();
    m_remaining.pop_front();
    return m_current;
}
