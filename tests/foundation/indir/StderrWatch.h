// Standard error redirected to a file for the life of a test, so it can wait for a line.
#pragma once

#include "tools/testkit/EventDeadline.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// Made and used by the test thread; other threads go on writing to standard error as usual.
// Waits are bounded, so a slow machine only makes them longer, never wrong.
class StderrWatch {
public:
    StderrWatch()
    {
        std::fflush(stderr);
        char path[] = "/tmp/hall-stderr-XXXXXX";
        m_file = mkstemp(path);
        if (m_file < 0)
            return;
        unlink(path);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file, STDERR_FILENO);
    }
    ~StderrWatch()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
        if (m_file >= 0)
            close(m_file);
    }
    StderrWatch(const StderrWatch&) = delete;
    StderrWatch& operator=(const StderrWatch&) = delete;

    // How often text was written so far.
    size_t Count(const std::string& text)
    {
        std::string written = Text();
        size_t count = 0;
        for (size_t at = written.find(text); at != std::string::npos; at = written.find(text, at + text.size()))
            ++count;
        return count;
    }
    // Waits at most timeoutMs until text was written count times.
    bool WaitFor(const std::string& text, size_t count, int timeoutMs)
    {
        return WaitUntil([&] { return Count(text) >= count; }, timeoutMs, 10);
    }

private:
    std::string Text()
    {
        std::fflush(stderr);
        std::string written;
        char chunk[4096];
        off_t offset = 0;
        for (;;) {
            ssize_t got = m_file < 0 ? 0 : pread(m_file, chunk, sizeof(chunk), offset);
            if (got <= 0)
                return written;
            written.append(chunk, static_cast<size_t>(got));
            offset += got;
        }
    }

    int m_file = -1;
    int m_saved = -1;
};
