// A thread-safe record of sink calls as text lines, with bounded waits.
#pragma once

#include "tools/testkit/EventDeadline.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

// "Name(a,b,'text')": how every recording sink writes one call.
inline void AppendArg(std::ostringstream& out, const std::string& value)
{
    out << '\'' << value << '\'';
}
inline void AppendArg(std::ostringstream& out, const char* value)
{
    out << '\'' << (value ? value : "") << '\'';
}
inline void AppendArg(std::ostringstream& out, bool value)
{
    out << (value ? "true" : "false");
}
template <typename T> void AppendArg(std::ostringstream& out, T value)
{
    out << static_cast<int64_t>(value);
}

template <typename... Args> std::string Call(const char* name, const Args&... args)
{
    std::ostringstream out;
    out << name << '(';
    bool first = true;
    ((out << (first ? "" : ","), AppendArg(out, args), first = false), ...);
    out << ')';
    return out.str();
}

// Written on the dispatcher thread, read on the test thread.
class CallLog {
public:
    void Add(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(call);
        m_changed.notify_all();
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls.size();
    }
    bool WaitCount(size_t count, int ms = kEventDeadlineMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return WaitOn(m_changed, lock, ms, [&] { return m_calls.size() >= count; });
    }
    // Waits for a call that starts with prefix and returns it (empty when none came).
    std::string WaitFor(const std::string& prefix, int ms = kEventDeadlineMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        std::string found;
        WaitOn(m_changed, lock, ms, [&] {
            for (const std::string& call : m_calls)
                if (call.compare(0, prefix.size(), prefix) == 0) {
                    found = call;
                    return true;
                }
            return false;
        });
        return found;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.clear();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
};
