// An exclusive lock on a file, held while one process owns a named resource.
#pragma once

#include <string>

// Stands in for a named object that only one process may create (the first pipe instance,
// a named mutex). The lock goes with the process, so a crash never leaves it taken.
// One owner thread per object; IsLockedElsewhere is safe from any thread.
class CLockFile {
public:
    CLockFile() = default;
    ~CLockFile() { Release(); }
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    // Creates the file (mode 0600) when missing and takes the lock without waiting; false
    // when another holder has it or the file cannot be opened.
    bool Acquire(const std::string& path);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // True only when the file exists and someone holds its lock; never creates the file.
    static bool IsLockedElsewhere(const std::string& path);

private:
    int m_fd = -1;
};
