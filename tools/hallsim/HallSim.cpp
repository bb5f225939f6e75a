// The test hall in the server role: a loopback listener whose accepted links are SimLinks.
#include "HallSim.h"

#include "tools/testkit/EventDeadline.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hallsim {

// Runs the server end of the test hall: one thread accepts loopback connections and wraps each in
// a server-role SimLink, which is given the keys, options and handlers in force at that moment.
// Options and handlers therefore have to be set before the client connects. Tests pick links up by
// index through WaitLink, which the accept loop wakes. Shutdown goes from the acceptor to the
// links' readers and then to the links themselves, so that no link is freed while another can
// still use it.
HallSim::HallSim(const SimKeys& keys) : m_keys(keys) {}

HallSim::~HallSim()
{
    Stop();
}

void HallSim::SetOptions(const LinkOptions& options)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_options = options;
}

void HallSim::SetHandler(int id, FrameHandler handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_handlers[id] = std::move(handler);
}

void HallSim::AddHandler(int id, FrameHandler handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    FrameHandler& slot = m_handlers[id];
    if (!slot) {
        slot = std::move(handler);
        return;
    }
    // The old handler is moved into the closure before the closure is assigned to the slot. A
    // third handler wraps the pair in turn, so handlers run in the order they were added.
    slot = [first = std::move(slot), then = std::move(handler)](SimLink& link, const Frame& frame) {
        first(link, frame);
        then(link, frame);
    };
}

void HallSim::SetCloseHandler(CloseHandler handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_onClosed = std::move(handler);
}

bool HallSim::Start(int port)
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    // A port is taken again at once after a restart, even while links of the last run are closing
    // (their sockets inherit the option, and both ends of a clash must have it).
    int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t size = sizeof(address);
    // getsockname writes the bound address back, so a request for port 0 ends with the port the
    // system picked.
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_listener, 64) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(m_listener);
        m_listener = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    // Cleared before the thread starts; after an earlier Halt the new loop would otherwise end at
    // once.
    m_stop = false;
    m_acceptor = std::thread(&HallSim::AcceptLoop, this);
    return true;
}

void HallSim::Halt()
{
    m_stop = true;
    // Joined before the listener is closed and the links are listed: the loop never polls a closed
    // descriptor, and no link can be added behind the list.
    if (m_acceptor.joinable())
        m_acceptor.join();
    if (m_listener >= 0) {
        close(m_listener);
        m_listener = -1;
    }
    // Joined outside the lock: a reader's handler may ask for a link.
    std::vector<SimLink*> links;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& link : m_links)
            links.push_back(link.get());
    }
    for (SimLink* link : links)
        link->Halt();
}

void HallSim::Stop()
{
    Halt();
    std::vector<std::unique_ptr<SimLink>> links;
    // Declared after the local vector, so the lock is released first and the links are destroyed
    // without it.
    std::lock_guard<std::mutex> lock(m_lock);
    links.swap(m_links);
}

SimLink* HallSim::WaitLink(int index, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Index 0 needs one link, index 2 needs three.
    if (!WaitOn(m_changed, lock, timeoutMs, [&] { return static_cast<int>(m_links.size()) > index; }))
        return nullptr;
    return m_links[static_cast<size_t>(index)].get();
}

int HallSim::LinkCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_links.size());
}

void HallSim::AcceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        // The 20 ms limit lets the loop notice m_stop when nobody connects.
        if (poll(&p, 1, 20) <= 0)
            continue;
        int s = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_lock);
        m_links.push_back(std::make_unique<SimLink>(s, Role::Server, m_keys, m_options, m_handlers, m_onClosed));
        m_changed.notify_all();
    }
}

}  // namespace hallsim
