// The machine facts sent to the lobby server at start-up, and the times of start-up and login steps.
#pragma once

#include <cstdint>

// The fields of the system-information record that this class fills, in record order. The
// record of message 25005 takes them from here.
struct SystemFacts {
    uint16_t totalMemory;  // MiB, at most 65535; 0 when unknown
    uint16_t freeMemory;  // available MiB, at most 65535; 0 when unknown
    uint16_t screenWidth;
    uint16_t screenHeight;
    uint16_t screenDpi;
    char cpuVendor[13];  // CPUID leaf 0: EBX, EDX, ECX
    int32_t cpuFamily;  // bits 8-11 of EAX of CPUID leaf 1
    int32_t mmx;  // bit 23 of EDX of CPUID leaf 1, kept in place
    uint8_t systemClass;
    char macAddress[18];
    int32_t stepTimes[20];  // milliseconds per start-up or login step
    char serverAddress[20];  // the lobby server's address as dotted text, once it was resolved
};

// The process's one instance; used on the UI thread only.
class CSystemInfo {
public:
    // Code 1 of the system-class table: the newer systems of the family the table knows. Linux
    // has no code of its own there.
    static constexpr uint8_t kSystemClass = 1;
    static constexpr int kSteps = 20;

    static CSystemInfo& Instance();
    CSystemInfo();
    virtual ~CSystemInfo() = default;

    // Fills memory, processor, system class and MAC address, and restarts the step clock.
    void Collect();
    // The milliseconds since the previous timed step (or Collect) become the time of step; steps
    // outside 0-19 only restart the clock.
    void TimeIn(int step);
    // Screen facts come from the window layer once it has a screen.
    void SetScreenFacts(uint16_t width, uint16_t height, uint16_t dpi);

    // At most 19 characters are kept.
    void SetServerAddress(const char* address);

    const SystemFacts& Facts() const { return m_facts; }

private:
    SystemFacts m_facts;
    uint64_t m_lastTick = 0;
};
