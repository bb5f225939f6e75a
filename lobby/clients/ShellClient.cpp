// The lobby's end of the local link to one game client: its own messages and the relays.
#include "ShellClient.h"

#include <algorithm>
#include <cstring>

#include "MatchClient.h"
#include "Parvio.h"
#include "foundation/base/Log.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Copies at most limit characters of a text into an array and terminates it.
template <size_t N> void CopyText(char (&target)[N], const char* text, size_t limit)
{
    // Clearing the whole array first leaves a null text as an empty string and puts the terminator
    // in place. With N = 64 and limit 63, at most 63 bytes are copied and byte 63 stays zero; a
    // limit of N or more is cut to N - 1.
    std::memset(target, 0, N);
    if (text)
        std::memcpy(target, text, strnlen(text, std::min(limit, N - 1)));
}

}  // namespace

CShellClient::CShellClient() = default;

// An accepted link is never reconnected: every close is its last.
bool CShellClient::OnClose(bool, bool)
{
    // The matchid and the owner are read before OnLinkClosed, so the notification below uses the
    // values from before the close. When OnLinkClosed returns true the close ends here, without
    // telling the owner.
    const int32_t matchid = m_matchid.load();
    IMatchRoomSink* owner = m_owner;
    if (OnLinkClosed(false))
        return true;
    if (owner)
        owner->OnShellClosed(this, matchid);
    // Comes after the owner's call, so the owner is told before the close is finished.
    FinishLinkClose();
    return true;
}

bool CShellClient::OnMsg(int id, const uint8_t* body, int length, int32_t, int32_t, int32_t, int32_t)
{
    CBinaryStream stream(false);
    stream.Attach(body, static_cast<size_t>(length));
    // A handler leaves a malformed body by throwing, as OnValue does. The message is then logged
    // and dropped, but whatever its handler had done before the throw stays done.
    try {
        Dispatch(id, stream, body, length);
    } catch (...) {
        LogFormat(LOG_ERROR, "CShellClient::OnMsg catch error, pid = %d, len = %d", id, length);
    }
    return true;
}

void CShellClient::Dispatch(int id, CBinaryStream& stream, const uint8_t* body, int length)
{
    switch (id) {
    case ShellMsgId::Ready:
        OnReady(stream);
        break;
    case ShellMsgId::GameEnd: {
        // The exit value has the same one-integer layout as the 20001 message, hence the shared
        // reader.
        int32_t value = 0;
        Deserialize20001(stream, value);
        if (m_owner)
            m_owner->OnShellExit(this, value);
        break;
    }
    case ShellMsgId::Value:
        OnValue(body, length);
        break;
    case ShellMsgId::Status:
        OnStatus(stream);
        break;
    case ShellMsgId::Kick: {
        ThreeIntRecord record;
        Deserialize28217(stream, record);
        if (m_owner)
            m_owner->OnShellTrySit(this, record.value1, record.value2, record.value3);
        break;
    }
    case ShellMsgId::ShowBank: {
        // Both values are read only to consume the body; kShowBank carries no parameters, so they
        // go no further.
        int32_t first = 0, second = 0;
        stream.ReadValue(&first);
        stream.ReadValue(&second);
        if (m_poster)
            m_poster->Post(LobbyMessage::kShowBank, 0, 0);
        break;
    }
    case ShellMsgId::PlayerStatus:
        // Goes to the room client alone; the ids without a case below go to the match client as
        // well.
        RelayToServers(id, body, length, false);
        break;
    default:
        RelayToServers(id, body, length, true);
        break;
    }
}

void CShellClient::OnReady(CBinaryStream& stream)
{
    // Read before the repeat check so that the warning can name the matchid. If the reading
    // throws, m_announced stays unset and a later announcement still counts.
    int32_t matchid = 0;
    Deserialize20001(stream, matchid);
    // A game client announces its match once a link; a later announcement would bind the link to a
    // second match while the first still holds it (and would go on holding it after the close).
    if (m_announced.exchange(true)) {
        LogFormat(LOG_WARN, "CShellClient::OnReady 重复的 20001 (matchid = %d) 被忽略", matchid);
        return;
    }
    // The owner comes first: the room and match clients are loaded only after its call, so one
    // that is bound during OnShellReady gets this announcement too.
    if (m_owner)
        m_owner->OnShellReady(this, matchid);
    CParvio* room = m_room.load();
    if (room && room->IsConnected())
        room->SendProtocol<GameMsgId::ShellReady>(matchid);
    if (CMatchClient* match = m_match.load())
        match->SendReady(matchid);
}

void CShellClient::OnValue(const uint8_t* body, int length)
{
    // The copy below takes exactly four bytes, so a shorter body is refused; the exception ends in
    // OnMsg's catch. A longer body is accepted and its further bytes are ignored.
    if (length < 4)
        throw biosexception{2};
    int32_t value = 0;
    // Copied rather than read through a cast pointer, because the body need not be aligned for an
    // int32_t.
    std::memcpy(&value, body, sizeof value);
    CParvio* room = m_room.load();
    if (room && room->IsConnected())
        room->SendProtocol<GameMsgId::ShellValue>(value);
    if (CMatchClient* match = m_match.load())
        match->Send20006(value);
}

void CShellClient::OnStatus(CBinaryStream& stream)
{
    MatchStart values;
    Deserialize18040(stream, values);
    CParvio* room = m_room.load();
    if (!room)
        return;
    // Only the matchid and startlongs come from the game client; the player's area, number and
    // status are taken from the lobby's own local player.
    const RoomPlayer self = g_localPlayer.GetSelf();
    const FiveIntRecord status{values.matchid, self.areaid, self.numberid, self.game.status, values.startlongs};
    room->SendProtocol<GameMsgId::PlayerStatus>(status);
}

void CShellClient::RelayToServers(int id, const uint8_t* body, int length, bool toMatch)
{
    // Each pointer is loaded once into a local, so the checks and the send use the same client
    // even if the binding changes in between. The two relays are independent: a missing or
    // unconnected room does not keep the message from the match client.
    CParvio* room = m_room.load();
    if (room && room->HasConnection() && room->IsConnected())
        room->SendRaw(id, body, length, 0, 0, 0, 0);
    if (!toMatch)
        return;
    CMatchClient* match = m_match.load();
    if (match && match->HasConnection() && match->IsConnected())
        match->SendRaw(id, body, length, 0, 0, 0, 0);
}

bool CShellClient::SendRaw(int id, const uint8_t* body, int length)
{
    return m_link.SendMsg(id, body, length, 0, 0, 0, 0);
}

bool CShellClient::SendRoomTexts(const char* columns, const char* params, const char* titles)
{
    RoomTexts texts;
    texts.value = 0;
    CopyText(texts.columns, columns, 1023);
    CopyText(texts.params, params, 1023);
    CopyText(texts.titles, titles, 1023);
    return SendProtocol<ShellMsgId::RoomTexts>(texts);
}

bool CShellClient::SendRoomInfo(const char* title, const char* name, const char* link, int32_t tableid, int32_t seat,
                                int32_t status)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    ShellRoomInfo info;
    // Each limit is one below a power of two, which leaves room for the terminator in an array of
    // 64 or 128; CopyText cuts further if the array is smaller.
    CopyText(info.title, title, 63);
    CopyText(info.link, link, 127);
    CopyText(info.name, name, 127);
    info.tableid = tableid;
    info.seat = seat;
    info.status = status;
    info.numberid = self.numberid;
    info.areaid = self.areaid;
    return SendProtocol<ShellMsgId::RoomInfo>(info);
}

bool CShellClient::SendMatchInit(int32_t matchid, int32_t lefttime, int32_t signup, const char* waitmatch)
{
    LogFormat(LOG_INFO, "SendMatchInit, matchid = %dlefttime = %dsignup = %d", matchid, lefttime, signup);
    const RoomPlayer self = g_localPlayer.GetSelf();
    MatchInit init;
    // A field that is not assigned below goes out as zero instead of leftover stack content.
    std::memset(&init, 0, sizeof init);
    init.matchid = matchid;
    init.lefttime = lefttime;
    init.signup = signup;
    CopyText(init.waitmatch, waitmatch, 31);
    // The nickname is cut to 20 bytes whatever the size of its array, as long as that holds them
    // and a terminator.
    CopyText(init.nickname, self.base.nickname, 20);
    init.sex = self.base.sex;
    init.avatar = self.base.avatar;
    init.identity = self.GetEffectiveIdentity();
    init.baseextra = self.base.baseextra;
    return SendProtocol<ShellMsgId::MatchInit>(init);
}

bool CShellClient::SendSignupNum(int32_t count)
{
    return SendProtocol<ShellMsgId::SignupNum>(count);
}

IIndirConnect* CShellClient::GetSendLink()
{
    // CShellSender's typed sends get their link through this override, and null tells them there
    // is none. SendRaw uses m_link directly instead.
    return m_link.IsAttached() ? &m_link : nullptr;
}
