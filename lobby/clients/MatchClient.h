// The lobby's end of its connection to the match server, and the game clients of the matches.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "AnswerGate.h"
#include "MatchClientSink.h"
#include "ServerLink.h"
#include "common/protocol/EnterRoomRequest.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/MatchSender.h"
#include "common/protocol/RelayTarget.h"

class CShellClient;

// Thread contract: OnConnect, OnClose and OnMsg run on the pool's dispatcher thread, one at a time;
// the match maps are touched only there and by the main window's handlers called from it. The
// senders are safe from any thread. The setters run before the client becomes its connection's
// call-back. The results of the client's requests (relay, entry, sign-up and withdrawal) are taken
// only while a request awaits them (CAnswerGate); the match server's lists and events are always
// taken.
class CMatchClient : public CServerLink, public CMatchSender {
public:
    CMatchClient();
    // Releases every shell still held: each is freed once its link has closed, so while the pool
    // runs; after the pool stopped, the main window deletes its shells itself.
    ~CMatchClient() override;
    CMatchClient(const CMatchClient&) = delete;
    CMatchClient& operator=(const CMatchClient&) = delete;

    void SetSink(IMatchClientSink* sink) { m_sink = sink; }
    void SetHost(const std::string& host) { m_host = host; }
    const std::string& GetHost() const { return m_host; }

    // The game client of each match, kept by the main window.
    std::map<int32_t, CShellClient*>& MatchLinks() { return m_matchLinks; }
    // Per match: the withdrawn flag, and the byte the main window clears when a game client binds.
    std::map<int32_t, int32_t>& WithdrawnFlags() { return m_withdrawn; }
    std::map<int32_t, uint8_t>& MatchBytes() { return m_matchBytes; }

    void OnConnect(bool connected) override;
    bool OnClose(bool active, bool reconnect) override;
    // Always true: nothing received closes the connection.
    bool OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4) override;

    // Tells the sink, then sends 18102 {matchid, 1, 0, 0, 0}.
    bool SignUp(int32_t matchid);
    // Only tells the sink; the main window decides what to send.
    void Withdraw(int32_t matchid);
    bool RequestMyMatch();
    bool RequestMatchStatus();
    // 20001 and 20006 on behalf of a game client: the int32 as 4 raw bytes.
    bool SendReady(int32_t matchid);
    using CMatchSender::Send20006;
    bool Send20006(int32_t value);
    bool Send18004(const EnterRoomRequest* record, int32_t h1, int32_t h2);
    bool Send18031(const SeatAction* record, int32_t h1, int32_t h2);
    bool Send100(const RelayTarget* record, int32_t h1, int32_t h2);
    // The body unchanged, whether connected or not; false without a connection.
    bool SendRaw(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4);

protected:
    IIndirConnect* GetSendLink() override;

private:
    // A handler of one message id (body and length the message as received, for the relays);
    // Dispatch holds the table of them.
    using Handler = void (CMatchClient::*)(int id, CBinaryStream& stream, const uint8_t* body, int length);
    void Dispatch(int id, CBinaryStream& stream, const uint8_t* body, int length);
    // A match message that only goes on to the game client of the match the record names.
    template <typename Record, CBinaryStream& (*Read)(CBinaryStream&, Record&), int32_t Record::*Match>
    void RelayRecord(int id, CBinaryStream& stream, const uint8_t* body, int length);
    void OnResult(int id, CBinaryStream& stream, const uint8_t* body, int length);
    void OnPlayerValue(int id, CBinaryStream& stream, const uint8_t* body, int length);
    void OnMatchStart(int id, CBinaryStream& stream, const uint8_t* body, int length);
    void OnMatchParams(int id, CBinaryStream& stream, const uint8_t* body, int length);
    void OnMyMatchList(int id, CBinaryStream& stream, const uint8_t* body, int length);
    void OnMatchStatusList(int id, CBinaryStream& stream, const uint8_t* body, int length);
    void OnSignupNumList(int id, CBinaryStream& stream, const uint8_t* body, int length);
    // Passes a match message unchanged to the game client of the match, when it has one.
    void RelayToMatch(int32_t matchid, int id, const uint8_t* body, int length);

    IMatchClientSink* m_sink = nullptr;
    CAnswerGate m_asked;
    std::string m_host;
    std::map<int32_t, CShellClient*> m_matchLinks;
    std::map<int32_t, int32_t> m_withdrawn;
    std::map<int32_t, uint8_t> m_matchBytes;
};
