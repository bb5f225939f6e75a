// The table of live windows: handle ids onto their host widgets.
#pragma once

// Stands in for the system's window-handle table. Safe from any thread: takes its lock.
// Handles are never reused, so a handle kept by a worker after its window is gone stays dead.
// Host pointers it returns may be used on the UI thread only (hosts die there).

#include "WinDefs.h"

#include <mutex>
#include <unordered_map>

class CWindowHost;

class CWindowRegistry {
public:
    // The one table; it is never destroyed, so threads may still ask it at exit.
    static CWindowRegistry& Instance();

    HWND Add(CWindowHost* host);
    void Remove(HWND hwnd);
    CWindowHost* Find(HWND hwnd) const;
    bool Contains(HWND hwnd) const;

private:
    CWindowRegistry() = default;

    mutable std::mutex m_lock;
    std::unordered_map<uintptr_t, CWindowHost*> m_hosts;
    uintptr_t m_next = 0x10000;
};
