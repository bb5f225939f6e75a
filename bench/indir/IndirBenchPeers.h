// What the encrypted-pool benchmarks share: keys, an echo server and a pair of joined pools.
#pragma once

#include "bench/net/PoolBenchPeers.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/indir/IndirCallback.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/indir/IndirPoolSink.h"

#include <openssl/rand.h>

#include <atomic>
#include <memory>

// Random deployment keys for the whole run, installed for every pool made after the call.
inline void InstallBenchKeys()
{
    static DeploymentSettings settings = [] {
        DeploymentSettings s{};
        RAND_bytes(s.key, sizeof s.key);
        RAND_bytes(s.iv, sizeof s.iv);
        s.digestSuffix = "@abcdefghij";
        return s;
    }();
    SetDeploymentSettings(&settings);
}

// A server that echoes the messages of one id (0: every message) on its one connection.
// Called on its pool's dispatcher thread.
class IndirEchoServer : public IIndirPoolSink, public IIndirCallback {
public:
    // cpu, when not negative, keeps the server's dispatcher on that processor from its accept on.
    explicit IndirEchoServer(int onlyId = 0, int cpu = -1) : m_onlyId(onlyId), m_cpu(cpu) {}
    void OnAccept(IIndirConnect* connect) override
    {
        PinCallingThread(m_cpu);
        m_connect = connect;
        connect->SetCallback(this);
    }
    void OnConnect(bool) override {}
    bool OnClose(bool, bool) override { return true; }
    bool OnMsg(int id, const uint8_t* body, int length, int32_t, int32_t, int32_t, int32_t) override
    {
        if (m_onlyId == 0 || id == m_onlyId)
            m_connect.load()->SendMsg(id, body, length);
        return true;
    }

private:
    const int m_onlyId;
    const int m_cpu;
    std::atomic<IIndirConnect*> m_connect{nullptr};
};

// A server pool listening on loopback and a client pool with one connection to it; the client's
// call-back is set, so the handshake runs. Both pools stop with the object.
struct IndirPools {
    IndirPools(IIndirPoolSink* server, IIndirPoolSink* client, IIndirCallback* callback)
    {
        InstallBenchKeys();
        serverPool.reset(CreateIndirPool());
        serverPool->SetSink(server, 3);
        serverPool->Start(IIndirPool::kAnyPort, 1, 0);
        clientPool.reset(CreateIndirPool());
        clientPool->SetSink(client, 3);
        clientPool->Start(0, 0, 1);
        connect = clientPool->Connect("127.0.0.1", serverPool->GetListenPort(), false);
        connect->SetCallback(callback);
    }
    ~IndirPools()
    {
        clientPool->Stop();
        serverPool->Stop();
    }

    std::unique_ptr<IIndirPool> serverPool;
    std::unique_ptr<IIndirPool> clientPool;
    IIndirConnect* connect = nullptr;
};
