// The game client's handler of its encrypted pool: holds the table window and the link client.
#pragma once

#include <atomic>

#include "foundation/indir/IndirPoolSink.h"

class CClient;
class ITableLink;

// The pool calls it on its dispatcher thread. m_maindlg is read there by the link client and
// cleared by the table window (UI thread) when it closes, hence atomic.
class CNetSink : public IIndirPoolSink {
public:
    bool IsPaused() override { return false; }
    void OnTick() override {}
    bool HasTickWork() override { return false; }
    // The game client's pool has no listener.
    void OnAccept(IIndirConnect*) override {}

    std::atomic<ITableLink*> m_maindlg{nullptr};
    std::atomic<CClient*> m_client{nullptr};
};
