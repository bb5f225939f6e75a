// A stand-in for the game client on the lobby's local link: the client role of the test hall.
#pragma once

#include "SimLink.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hallsim {

// Connect comes from the test thread before any other call; the rest is safe from any thread
// (its SimLink is). Connects, finishes the handshake and then sends and records link messages
// as a game client would.
class FakeGameClient {
public:
    explicit FakeGameClient(const SimKeys& keys) : m_keys(keys) {}

    // Connects to 127.0.0.1:port and waits at most timeoutMs for the handshake to end.
    bool Connect(int port, int timeoutMs);
    // Message 20001 with the match id: the game client announces itself.
    bool Announce(int32_t matchid);
    bool Send(int id, const std::vector<uint8_t>& body, int32_t h1 = 0, int32_t h2 = 0, int32_t h3 = 0, int32_t h4 = 0);
    bool WaitFor(int id, int timeoutMs, Frame* frame = nullptr, int index = 0);
    int CountOf(int id);
    // Ends the link as a crashing game client would.
    void Drop();
    SimLink* Link() { return m_link.get(); }

private:
    const SimKeys m_keys;
    std::unique_ptr<SimLink> m_link;
};

}  // namespace hallsim
