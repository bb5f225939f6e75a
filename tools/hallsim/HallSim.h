// The test hall in the server role: a loopback listener whose accepted links are SimLinks.
#pragma once

#include "SimLink.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hallsim {

// Typical use:
//   HallSim hall(keys);                        // the deployment key and vector of the test
//   hall.SetHandler(1001, [](SimLink& link, const Frame& f) { link.SendFrame(1002, ...); });
//   hall.Start();                              // then connect the code under test to hall.Port()
//   SimLink* link = hall.WaitLink(0, 5000);
//   link->WaitKeyDone(5000); link->WaitFrame(1001, 5000, &frame); link->Drop();
// Each wait's time-out is an EventDeadline: a loaded machine lengthens it.
// Safe from any thread. Every accepted connection becomes a server-role SimLink, kept until
// Stop so that pointers handed out stay valid; a dropped client that reconnects gets a new link.
// Stop halts every link before it frees any, so a handler may send on another link.
class HallSim {
public:
    explicit HallSim(const SimKeys& keys);
    ~HallSim();
    HallSim(const HallSim&) = delete;
    HallSim& operator=(const HallSim&) = delete;

    // For the links accepted from now on.
    void SetOptions(const LinkOptions& options);
    void SetHandler(int id, FrameHandler handler);
    // Another handler of the id, run after the one set before it.
    void AddHandler(int id, FrameHandler handler);
    void SetCloseHandler(CloseHandler handler);

    // Listens on 127.0.0.1 on the port given, or on one the system picks (0).
    bool Start(int port = 0);
    // Stops accepting and reading: every link's reader is joined, the links stay open and valid.
    void Halt();
    void Stop();
    int Port() const { return m_port; }

    // The index-th accepted link (0 is the first), waiting at most timeoutMs for it.
    SimLink* WaitLink(int index, int timeoutMs);
    int LinkCount();

private:
    void AcceptLoop();

    const SimKeys m_keys;
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_lock;  // guards what follows
    std::condition_variable m_changed;
    LinkOptions m_options;
    std::map<int, FrameHandler> m_handlers;
    CloseHandler m_onClosed;
    std::vector<std::unique_ptr<SimLink>> m_links;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
};

}  // namespace hallsim
