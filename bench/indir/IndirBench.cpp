// The session cipher against raw EVP, and encrypted pools against plain network pools on loopback.
#include "bench/net/PoolBenchPeers.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/indir/IndirCallback.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/indir/IndirPoolSink.h"
#include "foundation/indir/StreamCipher.h"
#include "foundation/net/Connect.h"
#include "foundation/net/ConnectPool.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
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

}  // namespace

BENCHMARK_MAIN();
