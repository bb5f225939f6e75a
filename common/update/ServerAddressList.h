// The order in which update servers are tried: host names, preferred IPv4, other IPv4.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "UpdateServerEntry.h"

// True when the address contains no dotted IPv4 address anywhere. Safe from any thread: the
// pattern is compiled once per process, on first use.
bool IsHostName(const std::string& address);

// Built for one use on one thread and dropped; not shared between threads.
class CServerAddressList {
public:
    // Draws the lead of each group from a generator seeded with the tick count.
    CServerAddressList(const std::vector<UpdateServerEntry>& entries, int32_t preferredType);
    // The same with a given seed, so that the order can be fixed.
    CServerAddressList(const std::vector<UpdateServerEntry>& entries, int32_t preferredType, uint32_t seed);
    virtual ~CServerAddressList() = default;

    // The next address to try, front first; an empty text when none is left.
    std::string PopNext();
    // Every address in the order built.
    const std::vector<std::string>& GetOrdered() const { return m_ordered; }

private:
    std::deque<std::string> m_remaining;
    std::vector<std::string> m_ordered;
    std::string m_current;  // the lead while building, the last address handed out afterwards
};
