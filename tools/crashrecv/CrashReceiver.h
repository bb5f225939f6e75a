// The development crash-report server: takes the reports the programs' crash senders post.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace crashrecv {

struct CrashReceiverOptions {
    std::string dataFolder;  // each report becomes a folder of its own in it
    int port = 17081;  // on 127.0.0.1; 0: a port the system picks
    std::function<void(const std::string& folder)> onReport;  // called on the receiver's thread
};

// Answers POST requests to "/crashrpt.php" (CrashUpload.h's form): the field "report" names the
// folder (letters, digits, '.', '-' and '_' only, made unique), each "file" part is written into
// it under its own file name without any folder part. A request is bounded in size (kMaxBody),
// in parts and in time; anything else gets 4xx and leaves nothing behind.
//
// Start and Stop on one thread; Port any time after Start; Reports and WaitReports from any
// thread (they take the receiver's lock). One thread serves the connections one at a time.
class CrashReceiver {
public:
    static constexpr size_t kMaxBody = 64u << 20;

    CrashReceiver() = default;
    ~CrashReceiver();
    CrashReceiver(const CrashReceiver&) = delete;
    CrashReceiver& operator=(const CrashReceiver&) = delete;

    bool Start(const CrashReceiverOptions& options, std::string* error);
    void Stop();
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>/crashrpt.php"
    std::string Address() const;

    // The report folders written so far, in order.
    std::vector<std::string> Reports() const;
    // True once at least count reports were written, waiting at most ms.
    bool WaitReports(size_t count, int ms) const;

private:
    void AcceptLoop();
    void Serve(int socket);
    // The folder written for the form's parts, or empty (with the status to answer).
    std::string Store(const std::string& contentType, const std::string& body, int* status);

    CrashReceiverOptions m_options;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_reported;
    std::vector<std::string> m_reports;
};

}  // namespace crashrecv
