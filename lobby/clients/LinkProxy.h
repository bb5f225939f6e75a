// The handle a client keeps on its connection, valid until the connection's final close.
#pragma once

#include <functional>
#include <mutex>

#include "foundation/indir/IndirConnect.h"

// Thread contract: safe from any thread; every call goes to the pool's handle under m_lock, and the
// handle is forgotten (under the same lock) when the final close is delivered, right before the
// pool frees it. Without a handle, calls do nothing and report failure.
class CLinkProxy : public IIndirConnect {
public:
    void Attach(IIndirConnect* connect);
    // The pool frees the handle after the final close.
    void Detach();
    bool IsAttached() const;
    // The handle itself, for comparisons only; it may be freed once the lock is left.
    IIndirConnect* Handle() const;
    std::recursive_mutex& Lock() const { return m_lock; }
    // What the client learns of each message it sends, before it goes out (its requests, which
    // their answers must match). Set before the connection is used.
    using SendWatch = std::function<void(int id, const uint8_t* body, int length)>;
    void WatchSends(SendWatch watch) { m_watch = std::move(watch); }

    void Close() override;
    bool SendMsg(int id, const uint8_t* body, int length, int32_t h1 = 0, int32_t h2 = 0, int32_t h3 = 0,
                 int32_t h4 = 0) override;
    bool SetCallback(IIndirCallback* callback) override;
    std::string GetPeerAddressText() override;
    uint32_t GetPeerAddress() override;
    void SetReconnect(bool reconnect) override;

private:
    // Recursive: a close may report itself on the closing thread while the lock is held.
    mutable std::recursive_mutex m_lock;
    IIndirConnect* m_connect = nullptr;
    SendWatch m_watch;
};
