// The pipe link between two channels of one process beside a socket pair carrying the same
// messages: the time per message by body size.
#include "bench/Interleaved.h"
#include "common/pipe/PipeChannel.h"
#include "common/pipe/PipePort.h"

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts the bodies and hellos that reach it on the worker thread.
class CCountingSink : public IPipeChannelSink {
public:
    void OnMessage(CPipeChannel*, const uint8_t*, uint32_t) override { Bump(m_messages); }
    void OnHello(CPipeChannel*, uint32_t) override { Bump(m_hellos); }
    void OnClose(CPipeChannel*, int) override {}

    // Waits until the count has reached the value; false after 10 s.
    bool WaitMessages(uint64_t count) { return WaitFor(m_messages, count); }
    bool WaitHello() { return WaitFor(m_hellos, 1); }

private:
    void Bump(uint64_t& counter)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++counter;
        }
        m_changed.notify_all();
    }
    bool WaitFor(uint64_t& counter, uint64_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return counter >= count; });
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_messages = 0;
    uint64_t m_hellos = 0;
};

constexpr int kBatch = 64;

// The anchor: a connected pair of local stream sockets; a reader thread takes each message (the
// pipe's 16-byte header, then its body) with blocking reads and counts it.
class SocketPairLink {
public:
    SocketPairLink()
    {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0)
            m_fds[0] = m_fds[1] = -1;
        else
            m_reader = std::thread([this] { Read(); });
    }
    ~SocketPairLink()
    {
        if (m_fds[0] >= 0)
            shutdown(m_fds[0], SHUT_RDWR);
        if (m_reader.joinable())
            m_reader.join();
        for (int fd : m_fds)
            if (fd >= 0)
                close(fd);
    }
    bool Ok() const { return m_fds[0] >= 0; }
    // The header and the body in one write, as the pipe sends a message.
    bool Send(const std::vector<uint8_t>& message) { return WriteAll(m_fds[0], message.data(), message.size()); }

    CCountingSink counter;

private:
    static bool WriteAll(int fd, const uint8_t* bytes, size_t length)
    {
        while (length > 0) {
            const ssize_t n = write(fd, bytes, length);
            if (n <= 0)
                return false;
            bytes += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    static bool ReadAll(int fd, uint8_t* bytes, size_t length)
    {
        while (length > 0) {
            const ssize_t n = read(fd, bytes, length);
            if (n <= 0)
                return false;
            bytes += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    void Read()
    {
        std::vector<uint8_t> body(PIPE_MAX_BODY);
        PipeMessageHeader header;
        while (ReadAll(m_fds[1], reinterpret_cast<uint8_t*>(&header), sizeof header) &&
               header.length <= PIPE_MAX_BODY && ReadAll(m_fds[1], body.data(), header.length))
            counter.OnMessage(nullptr, body.data(), header.length);
    }

    int m_fds[2];
    std::thread m_reader;
};

// A data message as it lies on the link.
std::vector<uint8_t> WireMessage(const std::string& body)
{
    PipeMessageHeader header{static_cast<uint32_t>(body.size()), PIPE_MESSAGE_ID, PIPE_KIND_DATA, PIPE_VERSION, 0};
    std::vector<uint8_t> message(sizeof header + body.size());
    std::memcpy(message.data(), &header, sizeof header);
    std::memcpy(message.data() + sizeof header, body.data(), body.size());
    return message;
}

// Ours: batches of data messages from a client channel to a server channel. Anchor: the same
// messages through a socket pair. A sample is a batch's time per message.
void BM_PipeOneWayVersusSocketPair(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "hallbench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("HALL_RUNTIME_DIR", folder.c_str(), 1);
    PipePortStart("Bench");
    CCountingSink serverSink;
    CCountingSink clientSink;
    CPipeChannel* server = CreatePipeChannel("Bench", &serverSink, PIPE_MODE_SERVER);
    server->Start();
    CPipeChannel* client = CreatePipeChannel("Bench", &clientSink, PIPE_MODE_CLIENT);
    SocketPairLink pair;
    if (!client->Start() || !serverSink.WaitHello() || !pair.Ok()) {
        state.SkipWithError("pipe not connected");
    } else {
        const std::string body(static_cast<size_t>(state.range(0)), 'x');
        const std::vector<uint8_t> wire = WireMessage(body);
        uint64_t sentOurs = 0, sentAnchor = 0;
        bool lost = false;
        bench::RunInterleavedSamples(
            state,
            [&](bench::Samples& s) {
                s.push_back(bench::Seconds([&] {
                                for (int i = 0; i < kBatch; ++i)
                                    client->SendData(body.data(), static_cast<uint32_t>(body.size()));
                                sentOurs += kBatch;
                                lost |= !serverSink.WaitMessages(sentOurs);
                            }) /
                            kBatch);
            },
            [&](bench::Samples& s) {
                s.push_back(bench::Seconds([&] {
                                for (int i = 0; i < kBatch; ++i)
                                    pair.Send(wire);
                                sentAnchor += kBatch;
                                lost |= !pair.counter.WaitMessages(sentAnchor);
                            }) /
                            kBatch);
            },
            "us");
        if (lost)
            state.SkipWithError("messages lost");
    }
    client->Release();
    server->Release();
    PipePortShutdown();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PipeOneWayVersusSocketPair)
    ->Arg(12)
    ->Arg(1548)
    ->Arg(4128)
    ->Arg(65536)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
