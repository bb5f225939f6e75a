// The connection pool behind IConnectPool: its state, dispatcher and manager.
#pragma once

#include "ConnectManager.h"
#include "ConnectPool.h"
#include "Dispatcher.h"

#include <cstdint>

class IConnect;
class IConnectPoolSink;

// Thread contract: the IConnectPool operations come from owner threads (never the dispatcher)
// and, but for the denied set and the blocking part of Connect, serialise on the library's
// process-wide lock. IsPaused, OnTick, OnIdle, OnAccept and OnClose run on the dispatcher
// thread and forward to the owner's sink.
class CConnectPool : public IConnectPool {
public:
    CConnectPool();
    ~CConnectPool() override;

    void SetCallback(IConnectPoolSink* sink) override;
    bool Start(int32_t listenPort, int32_t acceptCount, int32_t outgoingLimit, const char* listenAddress) override;
    void AddDeniedAddress(const char* text) override;
    void RemoveDeniedAddress(const char* text) override;
    void Stop() override;
    IConnect* Connect(const char* host, int32_t port) override;
    int32_t GetListenPort() override;
    void WakeDispatcher() override;

    // Dispatcher thread.
    bool IsPaused();
    void OnTick();
    uint32_t QuietTicks();
    void OnIdle();
    void OnAccept(IConnect* connect);
    void OnClose(IConnect* connect, bool active, bool notify);

private:
    enum State : int32_t { kNew = 0, kSinkSet = 1, kStarted = 2, kStopping = 3 };

    IConnectPoolSink* m_sink = nullptr;
    int32_t m_state = kNew;
    CDispatcher m_dispatcher;
    CConnectManager m_manager;
};
