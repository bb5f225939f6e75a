// Library set-up the login window needs, done on a thread of its own while the main thread starts
// Qt.
#pragma once

#include <thread>

// Reads fontconfig's configuration and font caches (the first text laid out needs them); the
// library keeps what it set up for the process and guards it itself. Finish waits for the thread:
// the main thread calls it once Qt is up, before the lobby's windows lay out any text. (The
// links' cipher is not set up here: the first link is asked for once the login window is up.)
class CStartupWarmup {
public:
    CStartupWarmup();
    ~CStartupWarmup();  // finishes
    void Finish();
    CStartupWarmup(const CStartupWarmup&) = delete;
    CStartupWarmup& operator=(const CStartupWarmup&) = delete;

private:
    std::thread m_thread;
};
