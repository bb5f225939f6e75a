// Library set-up the login window needs, on a thread of its own.
#include "lobby/startup/StartupWarmup.h"

#include <fontconfig/fontconfig.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <pthread.h>

CStartupWarmup::CStartupWarmup()
{
    m_thread = std::thread([] {
        pthread_setname_np(pthread_self(), "warmup");
        FcInit();
        OPENSSL_init_crypto(0, nullptr);
        // The links' cipher: its first fetch loads the provider and fills the method cache.
        EVP_CIPHER_free(EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr));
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
