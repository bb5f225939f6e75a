// An IIndirConnect that records every message handed to it, for the sender tests.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/indir/IndirConnect.h"

// Safe from any thread: the sent list and the result are guarded by m_mutex.
class FakeIndirConnect : public IIndirConnect {
public:
    struct Sent {
        int id;
        std::vector<uint8_t> body;
        int32_t h1, h2, h3, h4;
    };

    void Close() override {}
    bool SendMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back({id, std::vector<uint8_t>(body, body + length), h1, h2, h3, h4});
        return m_result;
    }
    bool SetCallback(IIndirCallback*) override { return true; }
    std::string GetPeerAddressText() override { return "127.0.0.1"; }
    uint32_t GetPeerAddress() override { return 0x7F000001; }
    void SetReconnect(bool) override {}

    void SetResult(bool result)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result = result;
    }
    std::vector<Sent> TakeSent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Sent> sent;
        sent.swap(m_sent);  // the list starts empty again
        return sent;
    }

private:
    std::mutex m_mutex;
    std::vector<Sent> m_sent;
    bool m_result = true;
};
