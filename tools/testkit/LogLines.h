// Collects the log lines a test's code writes (the logger's file output only), safely from the writer thread.
#pragma once

#include "foundation/base/Log.h"
#include "tools/testkit/EventDeadline.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

// The log folds the repeats of a line within a second into a count line, said at the latest when
// LogWaitIdle returns: each count comes back here as that many copies of the line (its text cut at
// 200 characters, as the count line quotes it), so a test sees every line it logged.
class LogLines : public ILogSink {
public:
    void OnLogLine(const char* line) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string text = line;
        static const std::string kCount = "CLogWriter: the line \"";
        static const std::string kTimes = " more times";
        const size_t at = text.find(kCount);
        const size_t came = text.rfind("\" came ");
        if (at == std::string::npos || came == std::string::npos || came < at + kCount.size() ||
            text.size() < kTimes.size() || text.compare(text.size() - kTimes.size(), kTimes.size(), kTimes) != 0) {
            m_lines.push_back(text);
            return;
        }
        const std::string repeated = text.substr(0, at) + text.substr(at + kCount.size(), came - at - kCount.size());
        for (long i = std::atol(text.c_str() + came + 7); i > 0; --i)
            m_lines.push_back(repeated);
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
