// One connection of the test hall, in the server or the client role, with its reader thread.
#pragma once

#include "FrameParser.h"
#include "SimCipher.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hallsim {

enum class Role { Server, Client };

// How the link behaves in the handshake; set before the link starts.
struct LinkOptions {
    // Server: the value answered to every Version. Client: the value StartHandshake sends.
    int version = 1;
    // Server: the key length announced in the key answer. 16, 24 and 32 switch to the new key;
    // other values are sent as they are (20: the peer stays on the default key; 33: the peer
    // cannot decode it); 0 sends no key answer at all.
    int keyLength = 32;
    // Server: key bytes actually sent; -1 sends keyLength bytes, fewer make a truncated record.
    int keyBytes = -1;
    // False: a peer that never answers the handshake.
    bool answerHandshake = true;
    // False: only the handshake's frames are recorded (long runs keep no record of the rest).
    bool recordFrames = true;
};

class SimLink;
// Called on the link's reader thread after the frame was recorded.
using FrameHandler = std::function<void(SimLink& link, const Frame& frame)>;
// Called on the link's reader thread once the peer closed the link (not when the link is halted).
using CloseHandler = std::function<void(SimLink& link)>;

// Safe from any thread. The reader thread records every decrypted frame (layer messages
// included) and runs the role's handshake; tests wait on the record with bounded waits.
class SimLink {
public:
    SimLink(int socket, Role role, const SimKeys& keys, const LinkOptions& options,
            std::map<int, FrameHandler> handlers, CloseHandler onClosed = nullptr);
    ~SimLink();
    SimLink(const SimLink&) = delete;
    SimLink& operator=(const SimLink&) = delete;

    // The client role: a connection to 127.0.0.1:port; null when it cannot be made.
    static std::unique_ptr<SimLink> Connect(int port, const SimKeys& keys, const LinkOptions& options = {},
                                            std::map<int, FrameHandler> handlers = {});

    // Client role: "<policy-file-request/>" and its zero byte; the reply is read raw.
    bool SendPolicyRequest();
    bool WaitPolicyReply(int timeoutMs, std::string* reply);
    // Client role: sends Version; the reader answers the rest of the handshake.
    bool StartHandshake();
    // Client role: one heartbeat (id 4, value 180) under the current key.
    bool SendHeartbeat();

    bool WaitKeyDone(int timeoutMs);
    bool KeyDone() const { return m_keyDone.load(); }
    // The length of the key in use: 32 on the default key.
    int KeyLength();

    // A frame under the current key; announcedLength -1 puts the real body length in the header.
    std::vector<uint8_t> EncodeFrame(int id, const void* body, int length, int32_t h1 = 0, int32_t h2 = 0,
                                     int32_t h3 = 0, int32_t h4 = 0, int announcedLength = -1);
    bool SendFrame(int id, const void* body, int length, int32_t h1 = 0, int32_t h2 = 0, int32_t h3 = 0,
                   int32_t h4 = 0);
    // Writes bytes as they are: in one write (chunk 0) or in writes of chunk bytes with a pause
    // between them, so that the peer receives them apart.
    bool SendRaw(const void* bytes, size_t length, size_t chunk = 0, int pauseMs = 0);

    std::vector<Frame> Frames();
    int CountOf(int id);
    // Waits until count frames of this id were recorded.
    bool WaitCount(int id, int count, int timeoutMs);
    // Waits for the index-th frame of this id (0 is the first) and copies it.
    bool WaitFrame(int id, int timeoutMs, Frame* frame = nullptr, int index = 0);

    // Shuts the socket down now; the peer sees the link drop.
    void Drop();
    // Stops the reader thread and waits for it; no handler runs on this link afterwards.
    void Halt();
    bool WaitClosed(int timeoutMs);
    bool IsClosed() const { return m_closed.load(); }

private:
    void ReadLoop();
    void OnBytes(const uint8_t* bytes, size_t length);
    void OnFrame(Frame& frame);
    void ServerHandshake(const Frame& frame);
    void ClientHandshake(const Frame& frame);
    bool WriteAll(const uint8_t* bytes, size_t length);
    template <typename Pred> bool WaitFor(int timeoutMs, Pred pred);

    const int m_socket;
    const Role m_role;
    const LinkOptions m_options;
    const std::map<int, FrameHandler> m_handlers;
    const CloseHandler m_onClosed;

    std::mutex m_cipherLock;  // the current key, for both directions
    SimCipher m_cipher;
    std::mutex m_writeLock;  // one write sequence at a time
    FrameParser m_parser;  // reader thread only

    std::mutex m_lock;  // guards the record and the policy reply
    std::condition_variable m_changed;
    std::vector<Frame> m_frames;
    bool m_awaitPolicy = false;
    std::string m_policy;
    bool m_policyDone = false;

    std::atomic<bool> m_keyDone{false};
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

}  // namespace hallsim
