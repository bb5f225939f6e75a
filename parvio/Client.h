// The game client's end of the local link to the lobby: announce, read, hand over, send.
#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/indir/IndirCallback.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/stream/BinaryStream.h"
#include "common/protocol/ChatRecord.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/MatchRecords.h"
#include "common/protocol/RelayBlob.h"

class CNetSink;
class ITableLink;

// Thread contract: the call-backs run on the pool's dispatcher thread, one at a time; each record
// is handed to the table window on the UI thread and the dispatcher waits until it was handled. The
// senders are safe from any thread: m_lock guards m_link, which OnClose clears.
class CClient : public IIndirCallback {
public:
    explicit CClient(IIndirConnect* link) : m_link(link) {}

    void OnConnect(bool connected) override;
    bool OnClose(bool bactive, bool reconnect) override;
    // Always true: nothing received closes the link.
    bool OnMsg(int id, const uint8_t* body, int len, int32_t h1, int32_t h2, int32_t h3, int32_t h4) override;

    bool SendMatchIdMsg(const int32_t* matchid, int32_t h1 = 0, int32_t h2 = 0, int32_t h3 = 0, int32_t h4 = 0);
    bool SendGameMsg(const RelayBlob* record, int32_t h1 = 0, int32_t h2 = 0, int32_t h3 = 0, int32_t h4 = 0);
    bool SendPlayerActMsg(const FiveIntRecord* record, int32_t h1 = 0, int32_t h2 = 0, int32_t h3 = 0, int32_t h4 = 0);
    bool SendChatMsg(const ChatRecord* record, int32_t h1 = 0, int32_t h2 = 0, int32_t h3 = 0, int32_t h4 = 0);
    bool SendEndGameMsg(int32_t matchid);
    bool SendKickMsg(const ThreeIntRecord* record);
    // 20012: the match id of the running match and the table window's handle (its low 32 bits).
    bool SendMsg20012(const int32_t* record, int32_t h1 = 0, int32_t h2 = 0, int32_t h3 = 0, int32_t h4 = 0);
    bool SendMsgMatchData(const MatchParams* record, int32_t h1 = 0, int32_t h2 = 0, int32_t h3 = 0, int32_t h4 = 0);

    CNetSink* m_sink = nullptr;

private:
    ITableLink* Table() const;
    // Runs call on the table window's UI thread and waits; throws when the handler threw.
    template <typename Call> void ToTable(ITableLink* table, Call call);
    // Writes the record into a 4084-byte buffer and sends it: false without a link (logged) or
    // when the record does not fit (not logged).
    template <typename Record>
    bool SendRecord(int id, CBinaryStream& (*write)(CBinaryStream&, const Record&), const Record& record, int32_t h1,
                    int32_t h2, int32_t h3, int32_t h4);
    bool SendBody(int id, const uint8_t* body, int len, int32_t h1, int32_t h2, int32_t h3, int32_t h4);

    std::mutex m_lock;
    IIndirConnect* m_link;  // guarded by m_lock; the pool owns the connection
};
