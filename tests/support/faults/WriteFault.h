// A full disk for one file: writes to files whose path holds a given text fail with ENOSPC.
#pragma once

#include <string>

// While an object lives, write(2) and fwrite(3) on a descriptor or stream whose file's path holds
// pathPart write nothing and fail with ENOSPC, as on a full disk; every other write goes through.
// The test program that links it carries FaultInjection.c's write and fwrite in front of the C
// library's, so the code under test fails the way it would on a real full disk. One at a time.
class ScopedWriteFault {
public:
    explicit ScopedWriteFault(const std::string& pathPart);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

    // How many writes were refused so far.
    int Refused() const;
};
