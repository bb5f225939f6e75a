// The lobby's end of the local link to one game client: its own messages and the relays.
#pragma once

#include <atomic>
#include <cstdint>

#include "LinkClient.h"
#include "MainWindowPoster.h"
#include "MatchRoomSink.h"
#include "common/protocol/ShellSender.h"

class CParvio;
class CMatchClient;

// Thread contract: OnClose and OnMsg run on the pool's dispatcher thread, which also runs the
// server clients, so a relay from the game client and a forward from a server never overlap. The
// senders are safe from any thread. The owner sets the bindings (matchid, room and match client) on
// the dispatcher thread, or on the UI thread while the dispatcher waits for it.
class CShellClient : public CLinkClient, public CShellSender {
public:
    CShellClient();

    void SetOwner(IMatchRoomSink* owner) { m_owner = owner; }
    // The application's main window, for the bank request of the game client.
    void SetPoster(IMainWindowPoster* poster) { m_poster = poster; }
    void SetMatchId(int32_t matchid) { m_matchid = matchid; }
    int32_t GetMatchId() const { return m_matchid.load(); }
    void SetRoomClient(CParvio* room) { m_room = room; }
    CParvio* GetRoomClient() const { return m_room.load(); }
    void SetMatchClient(CMatchClient* match) { m_match = match; }
    CMatchClient* GetMatchClient() const { return m_match.load(); }

    // The game client starts the conversation.
    void OnConnect(bool) override {}
    bool OnClose(bool active, bool reconnect) override;
    // Always true: nothing received closes the link.
    bool OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4) override;

    // A server's message passed on unchanged, with header values 0; false without the link.
    bool SendRaw(int id, const uint8_t* body, int length);
    // 18006 with value 0 and the three texts, each cut to 1023 characters.
    bool SendRoomTexts(const char* columns, const char* params, const char* titles);
    // 20009: the second and third arguments go to the third and second text.
    bool SendRoomInfo(const char* title, const char* name, const char* link, int32_t tableid, int32_t seat,
                      int32_t status);
    // 20010 with the signed-in player's brief.
    bool SendMatchInit(int32_t matchid, int32_t lefttime, int32_t signup, const char* waitmatch);
    // 20003.
    bool SendSignupNum(int32_t count);

protected:
    IIndirConnect* GetSendLink() override;

private:
    void Dispatch(int id, CBinaryStream& stream, const uint8_t* body, int length);
    void OnReady(CBinaryStream& stream);
    void OnValue(const uint8_t* body, int length);
    void OnStatus(CBinaryStream& stream);
    void RelayToServers(int id, const uint8_t* body, int length, bool toMatch);

    IMatchRoomSink* m_owner = nullptr;
    IMainWindowPoster* m_poster = nullptr;
    std::atomic<int32_t> m_matchid{0};
    std::atomic<bool> m_announced{false};  // its 20001 came
    std::atomic<CParvio*> m_room{nullptr};
    std::atomic<CMatchClient*> m_match{nullptr};
};
