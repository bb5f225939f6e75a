// The session cipher against raw EVP, encrypted pools against plain network pools on loopback, and
// an encrypted round trip beside a plain asio echo.
#include "IndirBenchPeers.h"
#include "bench/net/AsioPeers.h"
#include "bench/Interleaved.h"
#include "foundation/indir/StreamCipher.h"
#include "foundation/net/Connect.h"
#include "foundation/net/ConnectPool.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kBody = 4084;
constexpr int kMessages = 2048;  // per iteration of the pool benchmarks
constexpr int kEchoBody = 64;
constexpr int kEchoFrame = 20 + kEchoBody;  // what the encrypted link puts on the wire
constexpr int kRoundTrips = 500;  // per side and round of the latency benchmark

struct Keys {
    Keys()
    {
        RAND_bytes(key, sizeof(key));
        RAND_bytes(iv, sizeof(iv));
    }
    uint8_t key[32];
    uint8_t iv[16];
};

const Keys& BenchKeys()
{
    static Keys keys;
    return keys;
}

// encrypt false: the same body decrypted.
void BM_StreamCipher4K(benchmark::State& state, bool encrypt)
{
    const Keys& keys = BenchKeys();
    CStreamCipher cipher(keys.key);
    std::vector<uint8_t> in(kBody, 0x42), out(kBody);
    for (auto _ : state) {
        if (encrypt)
            cipher.Encrypt(in.data(), out.data(), kBody, keys.iv, 0);
        else
            cipher.Decrypt(in.data(), out.data(), kBody, keys.iv, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}
BENCHMARK_CAPTURE(BM_StreamCipher4K, Encrypt, true);
BENCHMARK_CAPTURE(BM_StreamCipher4K, Decrypt, false);

// The same work straight on EVP: one keyed context, the vector restarted for every body.
void BM_RawEvp4K(benchmark::State& state, bool encrypt)
{
    const Keys& keys = BenchKeys();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_aes_256_cfb128(), nullptr, keys.key, nullptr, encrypt ? 1 : 0);
    std::vector<uint8_t> in(kBody, 0x42), out(kBody);
    int written = 0;
    for (auto _ : state) {
        EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, keys.iv, -1);
        EVP_CipherUpdate(context, out.data(), &written, in.data(), kBody);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}
BENCHMARK_CAPTURE(BM_RawEvp4K, Encrypt, true);
BENCHMARK_CAPTURE(BM_RawEvp4K, Decrypt, false);

// The encrypted server: counts messages on every accepted connection.
class IndirServer : public IIndirPoolSink, public IIndirCallback {
public:
    void OnAccept(IIndirConnect* connect) override { connect->SetCallback(this); }
    void OnConnect(bool) override { connected.Add(1); }
    bool OnClose(bool, bool) override { return true; }
    bool OnMsg(int, const uint8_t*, int, int32_t, int32_t, int32_t, int32_t) override
    {
        messages.Add(1);
        return true;
    }
    Counter connected;
    Counter messages;
};

class IndirClient : public IIndirPoolSink, public IIndirCallback {
public:
    void OnAccept(IIndirConnect*) override {}
    void OnConnect(bool) override { connected.Add(1); }
    bool OnClose(bool, bool) override { return true; }
    bool OnMsg(int, const uint8_t*, int, int32_t, int32_t, int32_t, int32_t) override { return true; }
    Counter connected;
};

void BM_IndirPoolMessages(benchmark::State& state)
{
    IndirServer server;
    IndirClient client;
    IndirPools pools(&server, &client, &client);
    IIndirConnect* connect = pools.connect;
    client.connected.WaitFor(1);
    server.connected.WaitFor(1);
    server.connected.WaitFor(1);
    const int size = static_cast<int>(state.range(0));
    std::vector<uint8_t> body(static_cast<size_t>(size), 0x3C);
    uint64_t expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            connect->SendMsg(1000, body.data(), size);
        expected += kMessages;
        server.messages.WaitFor(expected);
    }
    state.SetItemsProcessed(int64_t(expected));
}
BENCHMARK(BM_IndirPoolMessages)->Arg(64)->Arg(1024)->UseRealTime();

// The plain network pool carrying the same payloads as raw bytes.
void BM_NetPoolMessages(benchmark::State& state)
{
    CountingSink server;
    CountingSink client;
    IConnectPool* serverPool = CreateConnectPool();
    serverPool->SetCallback(&server);
    serverPool->Start(IConnectPool::kAnyPort, 1, 0);
    IConnectPool* clientPool = CreateConnectPool();
    clientPool->SetCallback(&client);
    clientPool->Start(0, 0, 1);
    IConnect* connect = clientPool->Connect("127.0.0.1", serverPool->GetListenPort());
    connect->SetCallback(&client);
    const int size = static_cast<int>(state.range(0));
    std::vector<uint8_t> message(static_cast<size_t>(size), 0x3C);
    uint64_t expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            connect->Send(message.data(), size);
        expected += uint64_t(kMessages) * static_cast<uint64_t>(size);
        server.bytes.WaitFor(expected);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
    clientPool->Stop();
    serverPool->Stop();
    ReleaseConnectPool(clientPool);
    ReleaseConnectPool(serverPool);
}
BENCHMARK(BM_NetPoolMessages)->Arg(64)->Arg(1024)->UseRealTime();

// The client side of timed round trips, as the pool's users work: each echo is timed on the
// dispatcher and answered there by the next message until the round is done.
class IndirPingClient : public IIndirPoolSink, public IIndirCallback {
public:
    // cpu, when not negative, keeps the client's dispatcher on that processor from its connect on.
    explicit IndirPingClient(int cpu = -1) : m_cpu(cpu) {}
    void OnAccept(IIndirConnect*) override {}
    void OnConnect(bool) override
    {
        PinCallingThread(m_cpu);
        connected.Add(1);
    }
    bool OnClose(bool, bool) override { return true; }
    bool OnMsg(int, const uint8_t*, int, int32_t, int32_t, int32_t, int32_t) override
    {
        const auto now = std::chrono::steady_clock::now();
        m_samples->push_back(std::chrono::duration<double>(now - m_sentAt).count());
        if (--m_left == 0) {
            done.Add(1);
            return true;
        }
        m_sentAt = std::chrono::steady_clock::now();
        m_connect->SendMsg(1000, m_body, kEchoBody);
        return true;
    }
    // count round trips, their times appended to samples; returns when the last echo came.
    void Run(IIndirConnect* connect, int count, bench::Samples& samples)
    {
        m_connect = connect;
        m_samples = &samples;
        m_left = count;
        m_sentAt = std::chrono::steady_clock::now();
        connect->SendMsg(1000, m_body, kEchoBody);
        done.WaitFor(++m_runs);
    }

    Counter connected;
    Counter done;

private:
    const int m_cpu;
    // Set by Run before its first send, then the dispatcher's until the round is done.
    IIndirConnect* m_connect = nullptr;
    bench::Samples* m_samples = nullptr;
    int m_left = 0;
    std::chrono::steady_clock::time_point m_sentAt;
    uint64_t m_runs = 0;
    uint8_t m_body[kEchoBody] = {};
};

// Where the two ends of each round trip run: where the scheduler puts them, both on the first
// processor the run may use, or the client on the first and the server on the second. A wake-up
// from one processor to another costs tens of microseconds on a virtual machine whose idle
// processors halt, and the scheduler tends to keep a pair of threads that wake each other either
// together or apart for many round trips, so free placement can give either side the slow pair
// by chance; the fixed placements compare both sides in the same one.
enum Placement { kFree, kTogether, kApart };

// Ours: an encrypted round trip between two pools. Anchor: the same bytes echoed by a plain asio
// server to a blocking asio client.
void BM_EncryptedRoundTripVersusAsioEcho(benchmark::State& state)
{
    const auto placement = static_cast<Placement>(state.range(0));
    const auto [first, second] = FirstTwoCpus();
    const int clientCpu = placement == kFree ? -1 : first;
    const int serverCpu = placement == kFree ? -1 : placement == kTogether ? first : second;
    state.SetLabel(placement == kFree ? "free" : placement == kTogether ? "together" : "apart");
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof(allowed), &allowed);
    PinCallingThread(clientCpu);  // the anchor's client
    {
        IndirEchoServer server(0, serverCpu);
        IndirPingClient client(clientCpu);
        IndirPools pools(&server, &client, &client);
        IIndirConnect* connect = pools.connect;
        client.connected.WaitFor(1);
        AsioServer echo(true, false, serverCpu);
        AsioClient asioClient(echo.Port(), kEchoFrame);
        bench::RunInterleavedSamples(
            state, [&](bench::Samples& s) { client.Run(connect, kRoundTrips, s); },
            [&](bench::Samples& s) {
                for (int i = 0; i < kRoundTrips; ++i)
                    s.push_back(bench::Seconds([&] { asioClient.RoundTrip(); }));
            },
            "us", {0.5, 0.99});
    }
    sched_setaffinity(0, sizeof(allowed), &allowed);
}
BENCHMARK(BM_EncryptedRoundTripVersusAsioEcho)
    ->Arg(kFree)
    ->Arg(kTogether)
    ->Arg(kApart)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
