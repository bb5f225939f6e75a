// Library set-up the login window needs, done on a thread of its own while the main thread starts
// Qt.
#pragma once

#include <thread>

// Reads fontconfig's configuration and font caches (the first text laid out needs them) and
// builds OpenSSL's cipher tables (the first link's cipher needs them); both libraries keep what
// they set up for the process and guard it themselves. Finish waits for the thread: the main
// thread calls it once Qt is up, before the lobby's windows and links use either library.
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
