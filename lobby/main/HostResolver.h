// Host names resolved on a thread of their own, so that the caller waits a bounded time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Used on one thread (the main window's UI thread). A lookup that outlasts the wait goes on by
// itself and its answer is dropped; its thread is joined at the next lookup after it ended, or
// by the destructor (which waits for the system resolver's own time-out at most).
class CHostResolver {
public:
    CHostResolver() = default;
    ~CHostResolver();
    CHostResolver(const CHostResolver&) = delete;
    CHostResolver& operator=(const CHostResolver&) = delete;

    // The host's first IPv4 address as dotted text; empty when it cannot be resolved in time.
    std::string Resolve(const std::string& host, std::chrono::milliseconds wait);

private:
    struct Lookup {
        std::mutex lock;
        std::condition_variable ended;
        bool finished = false;  // guarded by lock
        std::string address;  // guarded by lock
    };
    void JoinFinished();

    std::vector<std::pair<std::shared_ptr<Lookup>, std::thread>> m_lookups;
};
