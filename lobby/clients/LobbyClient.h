// The lobby's end of its connection to the lobby (verify) server.
#pragma once

#include <cstdint>
#include <string>

#include "AnswerGate.h"
#include "LobbyClientSink.h"
#include "ServerLink.h"
#include "common/protocol/LobbySender.h"

// OnConnect, OnClose and OnMsg run on the pool's dispatcher thread, one at a time. The typed
// senders are safe from any thread. The setters run on the UI thread before the client becomes
// its connection's call-back. Answers to requests (results, and the records a request asks for)
// are taken only while a request of the client awaits them (CAnswerGate): results (6, and 25011
// in place of the login's), and the records a request asks for; the player records and the
// notices the server sends of itself are always taken.
class CLobbyClient : public CServerLink, public CLobbySender {
public:
    static constexpr size_t kLoginRecordSize = 96;

    explicit CLobbyClient(int32_t ownerValue = 0);

    void SetSink(ILobbyClientSink* sink) { m_sink = sink; }
    // The server this client was made for.
    void SetServer(const std::string& host, int32_t port);
    const std::string& GetHost() const { return m_host; }
    int32_t GetPort() const { return m_port; }
    int32_t GetOwnerValue() const { return m_ownerValue; }
    // The login data kept for the next login request.
    uint8_t* GetLoginRecord() { return m_loginRecord; }

    void OnConnect(bool connected) override;
    bool OnClose(bool active, bool reconnect) override;
    // Always true: nothing received closes the connection.
    bool OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4) override;

    // Message 100 with the relay target.
    bool Send100(const RelayTarget* record, int32_t h1, int32_t h2);
    // 25040 type 11 for matchid (0: the hall), with the signed-in player's ids, account and digest.
    bool SendRefreshRequest(int32_t matchid);

protected:
    IIndirConnect* GetSendLink() override;

private:
    // A handler of one message id; Dispatch holds the table of them.
    using Handler = void (CLobbyClient::*)(int id, CBinaryStream& stream);
    void Dispatch(int id, CBinaryStream& stream);
    // A record the sink takes by pointer; an answer (Asked) only while a request awaits it.
    template <typename Record, CBinaryStream& (*Read)(CBinaryStream&, Record&),
              void (ILobbyClientSink::*Deliver)(CLobbyClient*, const Record*), bool Asked>
    void OnRecord(int id, CBinaryStream& stream);
    void OnResult(int id, CBinaryStream& stream);
    void OnPlayerBase(int id, CBinaryStream& stream);
    void OnPlayerValue(int id, CBinaryStream& stream);
    void OnResult25011(int id, CBinaryStream& stream);
    void OnText25091(int id, CBinaryStream& stream);
    void OnOnlineCount(int id, CBinaryStream& stream);
    void OnNotice(int id, CBinaryStream& stream);
    // The answers a message the client sends may bring.
    void NoteRequest(int id, const uint8_t* body, int length);
    // Whether the answer was awaited; one that was not is logged and dropped.
    bool Awaited(bool awaited, const char* kind, int32_t id);

    ILobbyClientSink* m_sink = nullptr;
    std::string m_host;
    int32_t m_ownerValue = 0;
    int32_t m_port = 0;
    uint8_t m_loginRecord[kLoginRecordSize] = {};
    CAnswerGate m_asked;
};
