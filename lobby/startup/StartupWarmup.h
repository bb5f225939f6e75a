// Library set-up the login window needs, done on a thread of its own while the main thread starts
// Qt and the lobby.
#pragma once

#include <thread>

// Reads fontconfig's configuration and font caches (the first text laid out needs them) and
// builds OpenSSL's cipher tables (the first link's cipher needs them). Both libraries keep what
// they set up for the process and guard it themselves, so whichever thread comes first does the
// work and the other finds it done. The object joins its thread when it goes.
class CStartupWarmup {
public:
    CStartupWarmup();
    ~CStartupWarmup();
    CStartupWarmup(const CStartupWarmup&) = delete;
    CStartupWarmup& operator=(const CStartupWarmup&) = delete;

private:
    std::thread m_thread;
};
