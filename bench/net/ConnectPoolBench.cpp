// The connection pool on loopback against a plain asio echo server and client: latency and bulk rate.
#include "AsioPeers.h"
#include "PoolBenchPeers.h"
#include "foundation/net/Connect.h"
#include "foundation/net/ConnectPool.h"
#include "foundation/net/ConnectPoolSink.h"
#include "foundation/net/ConnectSink.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kEchoSize = 64;
constexpr int32_t kBulkSize = 1024;
constexpr int kBulkMessages = 4096;  // 4 MiB per iteration
constexpr int kBatch = 100;  // round trips per iteration of the batch benchmarks

// The server side of the pool: echoes what arrives on each accepted connection.
class EchoSink : public IConnectPoolSink, public IConnectSink {
public:
    void OnAccept(IConnect* connect) override
    {
        m_connect = connect;
        connect->SetCallback(this);
    }
    void OnClose(IConnect*, bool) override {}
    void OnAttach() override {}
    void OnClosing(bool) override {}
    int32_t OnReceive(const uint8_t* bytes, int32_t length) override
    {
        m_connect->Send(bytes, length);
        return length;
    }

private:
    IConnect* m_connect = nullptr;
};

// The client side for round trips answered on the dispatcher, as the pool's users work: each
// echo sends the next message until the batch is done.
class PoolPingClient : public IConnectPoolSink, public IConnectSink {
public:
    void OnAccept(IConnect*) override {}
    void OnClose(IConnect*, bool) override {}
    void OnAttach() override {}
    void OnClosing(bool) override {}
    int32_t OnReceive(const uint8_t*, int32_t length) override
    {
        m_pending -= length;
        if (m_pending > 0)
            return length;
        if (--m_left > 0) {
            m_pending = kEchoSize;
            m_connect->Send(m_message, kEchoSize);
        } else {
            done.Add(1);
        }
        return length;
    }
    // Called while no round trip runs.
    void Begin(IConnect* connect, int count)
    {
        m_connect = connect;
        m_left = count;
        m_pending = kEchoSize;
        connect->Send(m_message, kEchoSize);
    }

    Counter done;

private:
    IConnect* m_connect = nullptr;
    int m_left = 0;
    int32_t m_pending = 0;
    uint8_t m_message[kEchoSize] = {};
};

// A server pool and a client pool joined by one connection.
template <typename Server, typename Client> struct PoolPair {
    PoolPair()
    {
        serverPool = CreateConnectPool();
        serverPool->SetCallback(&server);
        serverPool->Start(IConnectPool::kAnyPort, 1, 0);
        clientPool = CreateConnectPool();
        clientPool->SetCallback(&client);
        clientPool->Start(0, 0, 1);
        connect = clientPool->Connect("127.0.0.1", serverPool->GetListenPort());
        connect->SetCallback(&client);
    }
    ~PoolPair()
    {
        clientPool->Stop();
        serverPool->Stop();
        ReleaseConnectPool(clientPool);
        ReleaseConnectPool(serverPool);
    }

    Server server;
    Client client;
    IConnectPool* serverPool;
    IConnectPool* clientPool;
    IConnect* connect;
};

// One round trip per iteration, waited for by the benchmark thread: one hand-off more than a
// pool user has, who answers on the dispatcher.
void BM_PoolRoundTrip64(benchmark::State& state)
{
    PoolPair<EchoSink, CountingSink> pair;
    std::vector<uint8_t> message(kEchoSize, 0x5A);
    uint64_t expected = 0;
    for (auto _ : state) {
        pair.connect->Send(message.data(), kEchoSize);
        expected += kEchoSize;
        pair.client.bytes.WaitFor(expected);
    }
}
BENCHMARK(BM_PoolRoundTrip64)->UseRealTime();

// Round trips per second of a batch benchmark (items_per_second).
void ReportRoundTrip(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}

// Batches of round trips: the pool's client answers each echo on its dispatcher thread.
void BM_PoolRoundTrip64OnDispatcher(benchmark::State& state)
{
    PoolPair<EchoSink, PoolPingClient> pair;
    uint64_t batches = 0;
    for (auto _ : state) {
        pair.client.Begin(pair.connect, kBatch);
        pair.client.done.WaitFor(++batches);
    }
    ReportRoundTrip(state);
}
BENCHMARK(BM_PoolRoundTrip64OnDispatcher)->UseRealTime();

void BM_AsioRoundTrip64Batch(benchmark::State& state)
{
    AsioServer server(true);
    AsioClient client(server.Port(), kEchoSize);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            client.RoundTrip();
    }
    ReportRoundTrip(state);
}
BENCHMARK(BM_AsioRoundTrip64Batch)->UseRealTime();

void BM_AsioRoundTrip64(benchmark::State& state)
{
    AsioServer server(true);
    AsioClient client(server.Port(), kEchoSize);
    for (auto _ : state)
        client.RoundTrip();
}
BENCHMARK(BM_AsioRoundTrip64)->UseRealTime();

void BM_PoolBulk1024(benchmark::State& state)
{
    PoolPair<CountingSink, CountingSink> pair;
    std::vector<uint8_t> message(kBulkSize, 0x3C);
    uint64_t expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBulkMessages; ++i)
            pair.connect->Send(message.data(), kBulkSize);
        expected += uint64_t(kBulkSize) * kBulkMessages;
        pair.server.bytes.WaitFor(expected);
    }
    state.SetBytesProcessed(int64_t(expected));
}
BENCHMARK(BM_PoolBulk1024)->UseRealTime();

// state.range(0) 1: with the pool's socket buffer sizes.
void BM_AsioBulk1024(benchmark::State& state)
{
    bool smallBuffers = state.range(0) != 0;
    AsioServer server(false, smallBuffers);
    AsioClient client(server.Port(), kEchoSize, smallBuffers);
    std::vector<uint8_t> message(kBulkSize, 0x3C);
    uint64_t expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBulkMessages; ++i)
            asio::write(client.socket, asio::buffer(message));
        expected += uint64_t(kBulkSize) * kBulkMessages;
        server.received.WaitFor(expected);
    }
    state.SetBytesProcessed(int64_t(expected));
}
BENCHMARK(BM_AsioBulk1024)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
