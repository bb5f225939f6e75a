// A scoped hold on a channel's critical section.
#pragma once

#include "foundation/base/CritSec.h"

// Enters the section on construction when there is one, leaves it on destruction.
class CPipeLock {
public:
    explicit CPipeLock(CCritSec* section) : m_section(section)
    {
        if (m_section)
            m_section->Lock();
    }
    ~CPipeLock()
    {
        if (m_section)
            m_section->Unlock();
    }
    CPipeLock(const CPipeLock&) = delete;
    CPipeLock& operator=(const CPipeLock&) = delete;

private:
    CCritSec* m_section;
};
