// The process-wide pipe port: one worker thread that runs every pipe channel's I/O.
#include "PipePort.h"

#include "foundation/base/Log.h"
#include "foundation/base/ManualEvent.h"

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

struct PortState {
    std::thread worker;
    std::optional<WorkGuard> guard;
    std::string stopName;  // the name the stop signal carries in the log
};

// Neither is ever destroyed: sockets of channels still alive at exit keep a valid context.
PortState& State()
{
    static auto* state = new PortState;
    return *state;
}

std::atomic<bool> g_running{false};
thread_local bool t_isWorker = false;

}  // namespace

asio::io_context& PipePortContext()
{
    static auto* context = new asio::io_context(1);
    return *context;
}

bool IsPipePortRunning()
{
    return g_running.load(std::memory_order_acquire);
}

bool IsPipePortWorker()
{
    return t_isWorker;
}

void PipePortWorker()
{
    t_isWorker = true;
    for (;;) {
        try {
            PipePortContext().run();
            break;
        } catch (const std::exception& e) {
            LogFormat(LOG_ERROR, "pipe port handler failed: %s", e.what());
        }
    }
    t_isWorker = false;
}

bool PipePortStart(const char* portName)
{
    if (IsPipePortRunning())
        return false;
    PortState& state = State();
    state.stopName = std::string("exit_thread_") + (portName ? portName : "");
    PipePortContext().restart();
    state.guard.emplace(PipePortContext().get_executor());
    try {
        state.worker = std::thread(&PipePortWorker);
    } catch (const std::system_error& e) {
        state.guard.reset();
        LogFormat(LOG_ERROR, "pipe port %s cannot start its worker: %s", portName ? portName : "", e.what());
        return false;
    }
    g_running.store(true, std::memory_order_release);
    return true;
}

bool PipePortShutdown()
{
    if (!IsPipePortRunning())
        return false;
    PortState& state = State();
    LogFormat(LOG_DEBUG, "pipe port stops (%s)", state.stopName.c_str());
    g_running.store(false, std::memory_order_release);
    state.guard.reset();
    PipePortContext().stop();  // wakes the worker even with no I/O outstanding
    state.worker.join();
    PipePortContext().restart();
    return true;
}

void RunOnPipePort(const std::function<void()>& work)
{
    if (IsPipePortWorker() || !IsPipePortRunning()) {
        work();
        return;
    }
    auto done = std::make_shared<CManualEvent>();
    asio::post(PipePortContext(), [&work, done] {
        work();
        done->Set();
    });
    // The worker never waits for the UI thread, so this ends as soon as the queue ahead has run.
    while (!done->Wait(1000)) {}
}
