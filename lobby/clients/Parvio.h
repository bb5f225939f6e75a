// The lobby's end of the connection to one room's game server.
#pragma once

#include <atomic>
#include <cstdint>

#include "AnswerGate.h"
#include "GameServerSink.h"
#include "MainWindowPoster.h"
#include "ServerLink.h"
#include "common/protocol/GameSender.h"

class CShellClient;

// OnConnect, OnClose and OnMsg run on the pool's dispatcher thread, one at a time; so do the
// forwards and relays to the room's game client. The senders are safe from any thread. The main
// window sets the shell on the dispatcher thread (or on the UI thread while the dispatcher waits
// for it), and the sink again on the UI thread when the room's entry result comes, which is handed
// over without holding the dispatcher; the poster is set before the client becomes its
// connection's call-back. The answers to the client's requests (their results, a found player, a
// profile's signature, the game-master consoles' answers) are taken only while a request awaits
// them (CAnswerGate); the room's events and the results that announce them are always taken.
class CParvio : public CServerLink, public CGameSender {
public:
    explicit CParvio(int32_t matchid);

    void SetSink(IGameServerSink* sink) { m_sink = sink; }
    // The application's main window, for find-player answers.
    void SetPoster(IMainWindowPoster* poster) { m_poster = poster; }
    int32_t GetMatchId() const { return m_matchid; }
    // The local link of the game client running for this room, or null.
    void SetShell(CShellClient* shell) { m_shell = shell; }
    CShellClient* GetShell() const { return m_shell.load(); }
    int32_t GetCloseCount() const { return m_closeCount.load(); }
    void ResetCloseCount() { m_closeCount = 0; }

    void OnConnect(bool connected) override;
    bool OnClose(bool active, bool reconnect) override;
    // Always true: nothing received closes the connection.
    bool OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4) override;

    // The body unchanged, whether connected or not; false without a connection.
    bool SendRaw(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4);
    bool RequestTableList();
    bool RequestPlayerList();
    // Tableid and seat -1 leave the seat.
    bool SendChangeSeat(int32_t matchid, int32_t numberid, int32_t areaid, int32_t oldtableid, int32_t oldseat,
                        int32_t tableid, int32_t seat, int32_t numberid1, int32_t areaid1, uint8_t watch);
    // As SendChangeSeat with the table password (at most 32 characters); unused is not sent.
    bool SendChangeSeatEx(int32_t matchid, int32_t numberid, int32_t areaid, int32_t oldtableid, int32_t oldseat,
                          int32_t tableid, int32_t seat, const char* password, int32_t unused, int32_t numberid1,
                          int32_t areaid1, uint8_t watch);
    // unused1 and unused2 are not sent.
    bool SendStandUp(int32_t matchid, int32_t areaid, int32_t numberid, int32_t unused1, int32_t unused2);
    bool SendKickPlayer(int32_t matchid, int32_t areaid, int32_t numberid, int32_t tableid, int32_t seat);
    bool SendInvite(int32_t matchid, int32_t areaid, int32_t numberid, int32_t tableid);
    bool SendRelation(int32_t areaid, int32_t numberid, int32_t otherAreaid, int32_t otherNumberid, int32_t kind);
    bool SendGift(int32_t areaid, int32_t numberid, int32_t otherAreaid, int32_t otherNumberid, int32_t giftIndex);
    bool SendJoinGame(int32_t matchid, int32_t areaid, int32_t numberid);
    bool SendFlowerExchange(int32_t areaid, int32_t numberid, int32_t optionKind, int32_t flowers);
    // A prop's use went out on the coin link: the room's game server may answer it with a result
    // of 28209. Safe from any thread.
    void ExpectPropUse();

protected:
    IIndirConnect* GetSendLink() override;

private:
    // False for an id the client does not handle.
    bool DispatchPlayer(int id, CBinaryStream& stream);
    bool DispatchRoom(int id, CBinaryStream& stream);
    bool DispatchMatch(int id, CBinaryStream& stream, const uint8_t* body, int length);
    bool DispatchGm(int id, CBinaryStream& stream);
    void RelayToShell(int id, const uint8_t* body, int length);
    template <int32_t Id, typename Record> void ForwardToShell(const Record& record);
    intptr_t SendToMain(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The answers a message the client sends (or relays) may bring.
    void NoteRequest(int id, const uint8_t* body, int length);
    // Whether the answer was awaited; one that was not is logged and dropped.
    bool Awaited(bool awaited, int32_t id);

    std::atomic<IGameServerSink*> m_sink{nullptr};
    IMainWindowPoster* m_poster = nullptr;
    const int32_t m_matchid;
    std::atomic<CShellClient*> m_shell{nullptr};
    std::atomic<int32_t> m_closeCount{0};
    CAnswerGate m_asked;
};
