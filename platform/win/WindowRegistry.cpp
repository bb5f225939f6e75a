// The table of live windows: handle ids onto their host widgets.
#include "WindowRegistry.h"

#include "WindowHost.h"

// Hands out window ids under one lock and resolves them back to hosts; Find answers null for an id
// that was removed or never issued, which Contains relies on.
CWindowRegistry& CWindowRegistry::Instance()
{
    static auto* registry = new CWindowRegistry;
    return *registry;
}

HWND CWindowRegistry::Add(CWindowHost* host)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Ids count up from 0x10000 in steps of 4, so the first is 0x10004.
    m_next += 4;
    m_hosts.emplace(m_next, host);
    return reinterpret_cast<HWND>(m_next);
}

void CWindowRegistry::Remove(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_hosts.erase(reinterpret_cast<uintptr_t>(hwnd));
}

CWindowHost* CWindowRegistry::Find(HWND hwnd) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_hosts.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == m_hosts.end() ? nullptr : it->second;
}

bool CWindowRegistry::Contains(HWND hwnd) const
{
    return Find(hwnd) != nullptr;
}
