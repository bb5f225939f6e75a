// The lobby's end of its connection to the coin server: coins, the mall's items and the bag.
#pragma once

#include <cstdint>
#include <map>

#include "AnswerGate.h"
#include "CoinServerSink.h"
#include "MainWindowPoster.h"
#include "ServerLink.h"
#include "common/protocol/CoinLinkRecords.h"
#include "common/protocol/CoinSender.h"

// Thread contract: OnConnect, OnClose and OnMsg run on the pool's dispatcher thread, one at a time;
// it is the only writer of the item tables (PropTable.h). The typed senders are safe from any
// thread. The setters run on the UI thread before the client becomes its connection's call-back.
// Results and the lists the client asks for (the shop list, the bag) are taken only while a request
// awaits them (CAnswerGate); a shop list is taken batch by batch as its first batch announces it,
// and reaches the shop table whole, at its last batch.
class CCoinServer : public CServerLink, public CCoinSender {
public:
    // The most batches one shop list may have (ten items each).
    static constexpr int32_t kMaxShopBatches = 100;

    CCoinServer();

    void SetSink(ICoinServerSink* sink) { m_sink = sink; }
    // The application's main window, for the mall and bag messages.
    void SetPoster(IMainWindowPoster* poster) { m_poster = poster; }

    void OnConnect(bool connected) override;
    bool OnClose(bool active, bool reconnect) override;
    // Always true: nothing received closes the connection.
    bool OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4) override;

    bool Send100(const RelayTarget* record, int32_t h1, int32_t h2);

protected:
    IIndirConnect* GetSendLink() override;

private:
    void Dispatch(int id, CBinaryStream& stream);
    void OnShopBatch(CBinaryStream& stream);
    void OnAccount(CBinaryStream& stream);
    void OnBagList(CBinaryStream& stream);
    void OnPropInfo(CBinaryStream& stream);
    void OnBagProp(CBinaryStream& stream);
    intptr_t SendToMain(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The answers a message the client sends may bring.
    void NoteRequest(int id, const uint8_t* body, int length);

    ICoinServerSink* m_sink = nullptr;
    IMainWindowPoster* m_poster = nullptr;
    CAnswerGate m_asked;
    // The shop list being received (dispatcher thread): its batches so far, the next batch's
    // number (0: none is awaited) and the count its first batch announced.
    std::map<uint64_t, PropInfo> m_shopItems;
    int32_t m_nextShopBatch = 0;
    int32_t m_shopBatches = 0;
};
