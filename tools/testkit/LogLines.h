// Collects the log lines a test's code writes (the logger's file output only), safely from the writer thread.
#pragma once

#include "foundation/base/Log.h"
#include "tools/testkit/EventDeadline.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

class LogLines : public ILogSink {
public:
    void OnLogLine(const char* line) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    // How many lines written so far contain text (waits for the writer first).
    int Count(const std::string& text)
    {
        LogWaitIdle(kEventDeadlineMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
    bool Contains(const std::string& text) { return Count(text) > 0; }
    void Clear()
    {
        LogWaitIdle(kEventDeadlineMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    // The lines written so far, leaving none behind.
    std::vector<std::string> Take()
    {
        LogWaitIdle(kEventDeadlineMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_lines);
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
