// The application's IIndirPool: the front of the pool core it owns.
#pragma once

#include "IndirPool.h"

class CIndirPool;

// Safe from any thread as IIndirPool says; owns the core and destroys it with itself.
class CIndirPoolWrapper : public IIndirPool {
public:
    explicit CIndirPoolWrapper(CIndirPool* pool) : m_pool(pool) {}
    ~CIndirPoolWrapper() override;

    void SetSink(IIndirPoolSink* sink, int32_t reconnectSeconds) override;
    bool Start(int32_t listenPort, int32_t acceptCount, int32_t outgoingLimit, const char* listenAddress) override;
    void AddDeniedAddress(const char* text) override;
    void RemoveDeniedAddress(const char* text) override;
    void Stop() override;
    IIndirConnect* Connect(const char* address, int32_t port, bool reconnect) override;
    int32_t GetListenPort() override;

private:
    CIndirPool* m_pool;
};
