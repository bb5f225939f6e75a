// One server of the test hall (lobby, coin, match or game) with scripted replies per message id.
#pragma once

#include "HallSim.h"
#include "SimBody.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hallsim {

enum class HallKind { Lobby, Coin, Match, Game };

// One frame a role sends.
struct SimReply {
    int id = 0;
    std::vector<uint8_t> body;
    int32_t h1 = 0;
    int32_t h2 = 0;
};

// What a request is answered with; called on the link's reader thread.
using ReplyScript = std::function<std::vector<SimReply>(const Frame& request)>;

// The real server's address a lobby sent in its relay message 100.
struct RelayRequest {
    std::string address;
    uint16_t port = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

// The body of a result (message 6): seven int32 and a text.
std::vector<uint8_t> ResultBody(int32_t pid, int32_t reason, int32_t ext1 = 0, int32_t ext2 = 0, int32_t ext3 = 0,
                                int32_t ext4 = 0, int32_t ext5 = 0, const std::string& extstr = "");

// Safe from any thread. Every accepted link records its frames (SimLink); the role answers the
// ids it has a script for, the relay message 100 included (a result {100, relay reason}).
// Scripts set before Start apply to every link; a script set later replaces one of those ids.
class HallRole {
public:
    HallRole(HallKind kind, const SimKeys& keys);
    ~HallRole();
    HallRole(const HallRole&) = delete;
    HallRole& operator=(const HallRole&) = delete;

    // The server's usual answers (see HallRole.cpp); a test script replaces one of them.
    void UseDefaultScripts();
    void Script(int id, ReplyScript script);
    // No answer to this id any more (the frames are still recorded).
    void Silence(int id);
    void SetRelayReason(int32_t reason);
    void SetOptions(const LinkOptions& options) { m_hall.SetOptions(options); }

    // Listens on 127.0.0.1 on the port given, or on one the system picks (0).
    bool Start(int port = 0);
    void Stop();
    int Port() const { return m_hall.Port(); }
    HallKind Kind() const { return m_kind; }
    // The hall underneath, for handlers that need the link (set before Start).
    HallSim& Hall() { return m_hall; }

    // The index-th accepted link, waiting at most timeoutMs for it.
    SimLink* WaitLink(int index, int timeoutMs) { return m_hall.WaitLink(index, timeoutMs); }
    int LinkCount() { return m_hall.LinkCount(); }
    // The latest accepted link, or null.
    SimLink* Latest();
    // Sends one frame on the latest link.
    bool Push(int id, const std::vector<uint8_t>& body, int32_t h1 = 0, int32_t h2 = 0);
    // Waits for the index-th frame of an id on the latest link (the first link if none yet).
    bool WaitFor(int id, int timeoutMs, Frame* frame = nullptr, int index = 0);
    // The relay requests received so far.
    std::vector<RelayRequest> Relays();

private:
    void OnFrame(SimLink& link, const Frame& frame);
    void OnRelay(SimLink& link, const Frame& frame);

    const HallKind m_kind;
    HallSim m_hall;
    std::mutex m_lock;  // guards what follows
    std::map<int, ReplyScript> m_scripts;
    int32_t m_relayReason = 0;
    std::vector<RelayRequest> m_relays;
};

}  // namespace hallsim
