// The session cipher against raw EVP, and encrypted pools against plain network pools on loopback.
#include "foundation/config/DeploymentSettings.h"
#include "foundation/indir/IndirCallback.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/indir/IndirPoolSink.h"
#include "foundation/indir/StreamCipher.h"
#include "foundation/net/Connect.h"
#include "foundation/net/ConnectPool.h"
#include "foundation/net/ConnectPoolSink.h"
#include "foundation/net/ConnectSink.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kBody = 4084;
constexpr int kMessages = 2048;  // per iteration of the pool benchmarks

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

void BM_StreamCipherEncrypt4K(benchmark::State& state)
{
    const Keys& keys = BenchKeys();
    CStreamCipher cipher(keys.key);
    std::vector<uint8_t> in(kBody, 0x42), out(kBody);
    for (auto _ : state) {
        cipher.Encrypt(in.data(), out.data(), kBody, keys.iv, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}
BENCHMARK(BM_StreamCipherEncrypt4K);

// The same work straight on EVP: one keyed context, the vector restarted for every body.
void BM_RawEvpEncrypt4K(benchmark::State& state)
{
    const Keys& keys = BenchKeys();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_cfb128(), nullptr, keys.key, nullptr);
    std::vector<uint8_t> in(kBody, 0x42), out(kBody);
    int written = 0;
    for (auto _ : state) {
        EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, keys.iv);
        EVP_EncryptUpdate(context, out.data(), &written, in.data(), kBody);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}
BENCHMARK(BM_RawEvpEncrypt4K);

void BM_StreamCipherDecrypt4K(benchmark::State& state)
{
    const Keys& keys = BenchKeys();
    CStreamCipher cipher(keys.key);
    std::vector<uint8_t> in(kBody, 0x42), out(kBody);
    for (auto _ : state) {
        cipher.Decrypt(in.data(), out.data(), kBody, keys.iv, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}
BENCHMARK(BM_StreamCipherDecrypt4K);

void BM_RawEvpDecrypt4K(benchmark::State& state)
{
    const Keys& keys = BenchKeys();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(context, EVP_aes_256_cfb128(), nullptr, keys.key, nullptr);
    std::vector<uint8_t> in(kBody, 0x42), out(kBody);
    int written = 0;
    for (auto _ : state) {
        EVP_DecryptInit_ex(context, nullptr, nullptr, nullptr, keys.iv);
        EVP_DecryptUpdate(context, out.data(), &written, in.data(), kBody);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}
BENCHMARK(BM_RawEvpDecrypt4K);

// Counts what arrives and lets the benchmark thread wait for a total; the receiving thread
// takes the lock only when it reaches the total waited for.
class Counter {
public:
    void Add(uint64_t n)
    {
        if (m_total.fetch_add(n) + n >= m_target.load()) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_changed.notify_one();
        }
    }
    void WaitFor(uint64_t total)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_target = total;
        m_changed.wait(lock, [&] { return m_total.load() >= total; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::atomic<uint64_t> m_total{0};
    std::atomic<uint64_t> m_target{~0ull};
};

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
    DeploymentSettings settings{};
    std::memcpy(settings.key, BenchKeys().key, 32);
    std::memcpy(settings.iv, BenchKeys().iv, 16);
    SetDeploymentSettings(&settings);
    IndirServer server;
    IndirClient client;
    std::unique_ptr<IIndirPool> serverPool(CreateIndirPool());
    serverPool->SetSink(&server, 3);
    serverPool->Start(IIndirPool::kAnyPort, 1, 0);
    std::unique_ptr<IIndirPool> clientPool(CreateIndirPool());
    clientPool->SetSink(&client, 3);
    clientPool->Start(0, 0, 1);
    IIndirConnect* connect = clientPool->Connect("127.0.0.1", serverPool->GetListenPort(), false);
    connect->SetCallback(&client);
    client.connected.WaitFor(1);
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
    clientPool->Stop();
    serverPool->Stop();
}
BENCHMARK(BM_IndirPoolMessages)->Arg(64)->Arg(1024)->UseRealTime();

// The plain network pool carrying the same payloads as raw bytes.
class NetServer : public IConnectPoolSink, public IConnectSink {
public:
    void OnAccept(IConnect* connect) override { connect->SetCallback(this); }
    void OnClose(IConnect*, bool) override {}
    void OnAttach() override {}
    void OnClosing(bool) override {}
    int32_t OnReceive(const uint8_t*, int32_t length) override
    {
        bytes.Add(static_cast<uint64_t>(length));
        return length;
    }
    Counter bytes;
};

class NetClient : public IConnectPoolSink, public IConnectSink {
public:
    void OnAccept(IConnect*) override {}
    void OnClose(IConnect*, bool) override {}
    void OnAttach() override {}
    void OnClosing(bool) override {}
    int32_t OnReceive(const uint8_t*, int32_t length) override { return length; }
};

void BM_NetPoolMessages(benchmark::State& state)
{
    NetServer server;
    NetClient client;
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

}  // namespace

BENCHMARK_MAIN();
