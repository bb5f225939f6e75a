// The machine facts sent to the lobby server at start-up, and the times of start-up and login steps.
#include "SystemInfo.h"

#include "MacAddress.h"
#include "foundation/base/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// A /proc/meminfo value ("MemTotal:  16326124 kB") in MiB, clamped to the record's 16 bits.
uint16_t MemoryMiB(const std::string& key)
{
    // The file is read afresh on each call, line by line, and the search stops at the first
    // matching key. With the sample line, 16326124 >> 10 gives 15943; a machine with more than
    // 65535 MiB reports 65535 instead of wrapping round. An unreadable file or an absent key gives
    // 0.
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        // The colon test makes the key match as a whole, not as the start of a longer one.
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':') {
            unsigned long long kib = std::strtoull(line.c_str() + key.size() + 1, nullptr, 10);
            return static_cast<uint16_t>(std::min<unsigned long long>(kib >> 10, 65535));
        }
    }
    return 0;
}

void ReadProcessor(SystemFacts* facts)
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned int eax, ebx, ecx, edx;
    // __get_cpuid returns 0 for a leaf the processor lacks; the fields then keep the zeros the
    // constructor wrote.
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        std::memcpy(facts->cpuVendor, &ebx, 4);
        std::memcpy(facts->cpuVendor + 4, &edx, 4);
        std::memcpy(facts->cpuVendor + 8, &ecx, 4);
        facts->cpuVendor[12] = 0;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        facts->cpuFamily = static_cast<int32_t>((eax >> 8) & 0xF);
        facts->mmx = static_cast<int32_t>(edx & 0x800000);
    }
#else
    (void)facts;
#endif
}

}  // namespace

CSystemInfo& CSystemInfo::Instance()
{
    static CSystemInfo instance;
    return instance;
}

CSystemInfo::CSystemInfo()
{
    std::memset(&m_facts, 0, sizeof(m_facts));
}

void CSystemInfo::Collect()
{
    // stepTimes, the screen facts and the server address are left alone, so Collect may run before
    // or after their setters.
    m_facts.totalMemory = MemoryMiB("MemTotal");
    m_facts.freeMemory = MemoryMiB("MemAvailable");
    ReadProcessor(&m_facts);
    m_facts.systemClass = kSystemClass;
    std::snprintf(m_facts.macAddress, sizeof(m_facts.macAddress), "%s", GetMacAddress().c_str());
    m_lastTick = GetTickMs();
}

void CSystemInfo::SetServerAddress(const char* address)
{
    std::memset(m_facts.serverAddress, 0, sizeof m_facts.serverAddress);
    // Copying one byte less than the field leaves the last zero of the memset as terminator.
    std::strncpy(m_facts.serverAddress, address, sizeof m_facts.serverAddress - 1);
}

void CSystemInfo::TimeIn(int step)
{
    uint64_t now = GetTickMs();
    if (step >= 0 && step < kSteps)
        m_facts.stepTimes[step] = static_cast<int32_t>(now - m_lastTick);
    // The clock restarts even for a step out of range, which lets a caller leave a stretch of time
    // out of the next step.
    m_lastTick = now;
}

void CSystemInfo::SetScreenFacts(uint16_t width, uint16_t height, uint16_t dpi)
{
    m_facts.screenWidth = width;
    m_facts.screenHeight = height;
    m_facts.screenDpi = dpi;
}
