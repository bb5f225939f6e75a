// The process-wide I/O threads that run every socket completion, each with its own asio context.
#pragma once

#include <asio/io_context.hpp>

#include <atomic>
#include <memory>

// Safe from any thread. Made at the first use and kept for the life of the process (like the
// platform's socket library, it is not ended when the last pool goes); SIGPIPE is ignored from
// then on. Two threads stand for the system's completion threads; each runs a context of its
// own, so a completion never has to wake the other thread, and every operation of one
// connection completes on the thread of the context it was given. Handlers only change
// connection state and queue packets.
class CIoService {
public:
    // Starts the threads when they do not run yet.
    static void Start();
    // The context for a new socket: the two are handed out in turn.
    static asio::io_context& NextContext();

private:
    static constexpr int kThreads = 2;

    CIoService();
    static CIoService& Instance();
    static void RunThread(asio::io_context* context);

    struct Worker {
        asio::io_context context{1};
        asio::executor_work_guard<asio::io_context::executor_type> work{asio::make_work_guard(context)};
    };
    std::unique_ptr<Worker> m_workers[kThreads];
    std::atomic<unsigned> m_next{0};
};
