// The pipe link between two channels of one process: messages per second by body size.
#include "common/pipe/PipeChannel.h"
#include "common/pipe/PipePort.h"

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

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

void BM_PipeOneWay(benchmark::State& state)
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
    if (!client->Start() || !serverSink.WaitHello()) {
        state.SkipWithError("pipe not connected");
    } else {
        const std::string body(static_cast<size_t>(state.range(0)), 'x');
        constexpr int kBatch = 64;
        uint64_t sent = 0;
        for (auto _ : state) {
            for (int i = 0; i < kBatch; ++i)
                client->SendData(body.data(), static_cast<uint32_t>(body.size()));
            sent += kBatch;
            if (!serverSink.WaitMessages(sent)) {
                state.SkipWithError("messages lost");
                break;
            }
        }
        state.SetItemsProcessed(static_cast<int64_t>(sent));
        state.SetBytesProcessed(static_cast<int64_t>(sent * body.size()));
    }
    client->Release();
    server->Release();
    PipePortShutdown();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PipeOneWay)->Arg(12)->Arg(1548)->Arg(4128)->Arg(65536)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
