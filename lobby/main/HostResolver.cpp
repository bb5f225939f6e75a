// Host names resolved on a thread of their own, so that the caller waits a bounded time.
#include "HostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace {

// A blocking getaddrinfo call cannot be given a time limit, so Resolve runs it on a worker thread
// and waits on a condition variable instead. Caller and worker share a Lookup whose lock guards
// the answer. Each thread stays in m_lookups until JoinFinished or the destructor joins it,
// because destroying a joinable std::thread ends the program.
std::string FirstAddress(const std::string& host)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result)
        return std::string();
    char buffer[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    std::string text = inet_ntop(AF_INET, &address->sin_addr, buffer, sizeof buffer) ? buffer : "";
    freeaddrinfo(result);
    return text;
}

}  // namespace

CHostResolver::~CHostResolver()
{
    for (auto& lookup : m_lookups)
        lookup.second.join();
}

std::string CHostResolver::Resolve(const std::string& host, std::chrono::milliseconds wait)
{
    JoinFinished();
    auto lookup = std::make_shared<Lookup>();
    // Captured by value: after a time-out the worker outlives this call and still needs both.
    std::thread worker([lookup, host] {
        std::string address = FirstAddress(host);
        std::lock_guard<std::mutex> lock(lookup->lock);
        lookup->address = std::move(address);
        lookup->finished = true;
        lookup->ended.notify_all();
    });
    std::string address;
    {
        std::unique_lock<std::mutex> lock(lookup->lock);
        // The predicate covers an answer that came before the wait began, as well as spurious
        // wake-ups.
        if (lookup->ended.wait_for(lock, wait, [&] { return lookup->finished; }))
            address = lookup->address;
    }
    m_lookups.emplace_back(std::move(lookup), std::move(worker));
    // Collects this call's own thread at once if it has finished.
    JoinFinished();
    return address;
}

void CHostResolver::JoinFinished()
{
    for (auto it = m_lookups.begin(); it != m_lookups.end();) {
        bool finished = false;
        {
            std::lock_guard<std::mutex> lock(it->first->lock);
            // Copied out so that the lock is released before erase can destroy the Lookup holding
            // it.
            finished = it->first->finished;
        }
        if (finished) {
            it->second.join();
            it = m_lookups.erase(it);
        } else {
            ++it;
        }
    }
}
