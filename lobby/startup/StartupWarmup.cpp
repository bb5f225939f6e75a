// Library set-up the login window needs, on a thread of its own.
#include "lobby/startup/StartupWarmup.h"

#include <fontconfig/fontconfig.h>

#include <pthread.h>

CStartupWarmup::CStartupWarmup()
{
    m_thread = std::thread([] {
        pthread_setname_np(pthread_self(), "warmup");
        FcInit();
    });
}

CStartupWarmup::~CStartupWarmup()
{
    Finish();
}

void CStartupWarmup::Finish()
{
    if (m_thread.joinable())
        m_thread.join();
}
