// Encrypted frames as they arrive on a link: cut out of the stream, decrypted and handed to the
// handshake or the application, on either side of a link, in pieces of any size.
#include "foundation/indir/IndirCallback.h"
#include "foundation/indir/IndirClient.h"
#include "foundation/indir/IndirPoolImpl.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Accepts every message, or refuses every one (which closes the link) when told.
class Callback : public IIndirCallback {
public:
    explicit Callback(bool refuse) : m_refuse(refuse) {}
    void OnConnect(bool) override {}
    bool OnClose(bool, bool) override { return true; }
    bool OnMsg(int, const uint8_t*, int, int32_t, int32_t, int32_t, int32_t) override { return !m_refuse; }

private:
    const bool m_refuse;
};

// A pool that is never started: the clients below have no connection, so nothing goes out.
CIndirPool& Pool()
{
    static CIndirPool* pool = [] {
        uint8_t key[32];
        uint8_t iv[16];
        for (int i = 0; i < 32; ++i)
            key[i] = static_cast<uint8_t>(i * 7 + 1);
        for (int i = 0; i < 16; ++i)
            iv[i] = static_cast<uint8_t>(i * 13 + 5);
        return new CIndirPool(key, iv);
    }();
    return *pool;
}

}  // namespace

// Input: one byte of options (side, call-back set, refusing call-back, piece size), the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    const bool serverSide = (options & 1) != 0;
    const bool attach = (options & 2) != 0;
    const size_t piece = (options >> 3) == 0 ? size : (options >> 3);
    Callback callback((options & 4) != 0);
    auto* client = new CIndirClient(&Pool(), nullptr, serverSide, false, "127.0.0.1", 1);
    if (attach)
        client->Attach(&callback);
    // As the connection layer does: what a call does not consume waits for the next bytes.
    std::string pending;
    for (size_t at = 1; at < size; at += piece) {
        pending.append(reinterpret_cast<const char*>(data + at), std::min(piece, size - at));
        const int32_t consumed = client->OnReceive(reinterpret_cast<const uint8_t*>(pending.data()),
                                                   static_cast<int32_t>(pending.size()));
        if (consumed < 0 || static_cast<size_t>(consumed) > pending.size())
            __builtin_trap();  // the layer below would read past its buffer
        pending.erase(0, static_cast<size_t>(consumed));
    }
    delete client;
    return 0;
}
