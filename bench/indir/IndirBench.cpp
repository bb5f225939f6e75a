// The session cipher against raw EVP, encrypted pools against plain network pools on loopback, and
// an encrypted round trip beside a plain asio echo and beside asio with the same hand-offs, with
// and without busy processors.
#include "IndirBenchPeers.h"
#include "bench/net/AsioPeers.h"
#include "bench/Interleaved.h"
#include "foundation/indir/StreamCipher.h"
#include "foundation/net/Connect.h"
#include "foundation/net/ConnectPool.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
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

// One busy loop on each of the first two processors the run may use, for as long as the object
// lives: the contention of a player's machine that is busy with something else.
class BusyLoops {
public:
    BusyLoops()
    {
        const auto [first, second] = FirstTwoCpus();
        for (const int cpu : {first, second})
            m_threads.emplace_back([this, cpu] {
                PinCallingThread(cpu);
                while (!m_stop.load(std::memory_order_relaxed))
                    m_spins.fetch_add(1, std::memory_order_relaxed);
            });
    }
    ~BusyLoops()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_spins{0};
    std::vector<std::thread> m_threads;
};

// The anchor with our hops: plain asio on two I/O threads whose read handlers only hand what came
// in to a thread of their end, as the pools' I/O threads hand packets to their dispatchers. The
// server's thread echoes each frame; the calling thread sends a frame and waits for its echo from
// the client's I/O thread. Two wake-ups of a waiting thread per round trip, as ours has.
class AsioHandOffEcho {
public:
    AsioHandOffEcho(size_t frame, int serverCpu)
        : m_frame(frame), m_acceptor(m_context), m_server(m_context), m_client(m_context),
          m_work(m_context.get_executor())
    {
        m_acceptor.open(asio::ip::tcp::v4());
        m_acceptor.bind(asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
        m_acceptor.listen();
        m_client.connect(m_acceptor.local_endpoint());
        m_acceptor.accept(m_server);
        m_server.set_option(asio::ip::tcp::no_delay(true));
        m_client.set_option(asio::ip::tcp::no_delay(true));
        Read(m_server, m_serverBuffer, m_toServer);
        Read(m_client, m_clientBuffer, m_toClient);
        for (int i = 0; i < 2; ++i)
            m_io.emplace_back([this] { m_context.run(); });
        m_echo = std::thread([this, serverCpu] {
            PinCallingThread(serverCpu);
            std::vector<uint8_t> frame(m_frame);
            while (m_toServer.Take(m_frame))
                SendAll(m_server, frame);
        });
    }
    ~AsioHandOffEcho()
    {
        m_toServer.Stop();
        m_echo.join();
        m_work.reset();
        m_context.stop();
        for (std::thread& thread : m_io)
            thread.join();
    }
    // One frame out and its echo back, timed into samples.
    void RoundTrips(int count, bench::Samples& samples)
    {
        std::vector<uint8_t> frame(m_frame, 0x5A);
        for (int i = 0; i < count; ++i)
            samples.push_back(bench::Seconds([&] {
                SendAll(m_client, frame);
                m_toClient.Take(m_frame);
            }));
    }

private:
    // Bytes an I/O thread handed over, taken by the one thread of that end.
    class HandOff {
    public:
        void Put(size_t bytes)
        {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_bytes += bytes;
            }
            m_changed.notify_one();
        }
        // False once stopped.
        bool Take(size_t bytes)
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] { return m_stopped || m_bytes >= bytes; });
            if (m_stopped)
                return false;
            m_bytes -= bytes;
            return true;
        }
        void Stop()
        {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_stopped = true;
            }
            m_changed.notify_all();
        }

    private:
        std::mutex m_lock;
        std::condition_variable m_changed;
        size_t m_bytes = 0;
        bool m_stopped = false;
    };

    void Read(asio::ip::tcp::socket& socket, std::vector<uint8_t>& buffer, HandOff& to)
    {
        buffer.resize(65536);
        socket.async_read_some(asio::buffer(buffer),
                               [this, &socket, &buffer, &to](const asio::error_code& error, size_t bytes) {
                                   if (error)
                                       return;
                                   to.Put(bytes);
                                   Read(socket, buffer, to);
                               });
    }
    // Written from the end's own thread while its I/O thread may wait to read, as the pools write.
    static void SendAll(asio::ip::tcp::socket& socket, const std::vector<uint8_t>& frame)
    {
        for (size_t sent = 0; sent < frame.size();) {
            const ssize_t n = ::send(socket.native_handle(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd wait{socket.native_handle(), POLLOUT, 0};
                poll(&wait, 1, 100);
            } else {
                return;
            }
        }
    }

    const size_t m_frame;
    asio::io_context m_context;
    asio::ip::tcp::acceptor m_acceptor;
    asio::ip::tcp::socket m_server;
    asio::ip::tcp::socket m_client;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    std::vector<uint8_t> m_serverBuffer, m_clientBuffer;
    HandOff m_toServer, m_toClient;
    std::vector<std::thread> m_io;
    std::thread m_echo;
};

// Ours: an encrypted round trip between two pools. Anchor: the same bytes echoed by a plain asio
// server to a blocking asio client (range(2) 0), or by plain asio with the hand-offs ours has
// (range(2) 1). range(0): the placement; range(1) 1: a busy loop on each of the first two
// processors all along.
void BM_EncryptedRoundTripVersusAsioEcho(benchmark::State& state)
{
    const auto placement = static_cast<Placement>(state.range(0));
    const bool busy = state.range(1) != 0;
    const bool handOffs = state.range(2) != 0;
    const auto [first, second] = FirstTwoCpus();
    const int clientCpu = placement == kFree ? -1 : first;
    const int serverCpu = placement == kFree ? -1 : placement == kTogether ? first : second;
    state.SetLabel(std::string(placement == kFree           ? "free"
                                   : placement == kTogether ? "together"
                                                            : "apart") +
                   (busy ? ", busy cores" : "") + (handOffs ? ", anchor with hand-offs" : ""));
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof(allowed), &allowed);
    PinCallingThread(clientCpu);  // the anchor's client
    {
        std::unique_ptr<BusyLoops> loops = busy ? std::make_unique<BusyLoops>() : nullptr;
        IndirEchoServer server(0, serverCpu);
        IndirPingClient client(clientCpu);
        IndirPools pools(&server, &client, &client);
        IIndirConnect* connect = pools.connect;
        client.connected.WaitFor(1);
        std::unique_ptr<AsioServer> echo;
        std::unique_ptr<AsioClient> asioClient;
        std::unique_ptr<AsioHandOffEcho> handOffEcho;
        if (handOffs) {
            handOffEcho = std::make_unique<AsioHandOffEcho>(kEchoFrame, serverCpu);
        } else {
            echo = std::make_unique<AsioServer>(true, false, serverCpu);
            asioClient = std::make_unique<AsioClient>(echo->Port(), kEchoFrame);
        }
        bench::RunInterleavedSamples(
            state, [&](bench::Samples& s) { client.Run(connect, kRoundTrips, s); },
            [&](bench::Samples& s) {
                if (handOffEcho) {
                    handOffEcho->RoundTrips(kRoundTrips, s);
                    return;
                }
                for (int i = 0; i < kRoundTrips; ++i)
                    s.push_back(bench::Seconds([&] { asioClient->RoundTrip(); }));
            },
            "us", {0.5, 0.99});
    }
    sched_setaffinity(0, sizeof(allowed), &allowed);
}
BENCHMARK(BM_EncryptedRoundTripVersusAsioEcho)
    ->ArgsProduct({{kFree, kTogether, kApart}, {0, 1}, {0}})
    ->ArgsProduct({{kFree, kTogether, kApart}, {1}, {1}})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
