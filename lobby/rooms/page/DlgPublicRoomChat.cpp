// One room window of the room page: its chat lines, its own notices and the lines it sends.
#include "DlgPublicRoom.h"

#include <cstdio>
#include <cstring>

#include "common/protocol/ChatRecord.h"
#include "common/protocol/LobbyLinkRecords.h"
#include "foundation/base/Log.h"
#include "foundation/util/FieldText.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/util/TextConv.h"
#include "lobby/clients/Parvio.h"
#include "lobby/rooms/MatchItem.h"
#include "platform/browser/WebAddress.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// COLORREF keeps blue in the high byte and red in the low one, so 0x0958FF is red 255, green 88,
// blue 9, an orange, and 0xFF is pure red.
constexpr COLORREF kNoticeHead = 0x4A4A4A;
constexpr COLORREF kNoticeBody = 0x0958FF;
constexpr COLORREF kSystemBody = 0xFF;
constexpr COLORREF kWishBody = 0x1717FA;
constexpr COLORREF kRankingBody = 0xD89F67;
constexpr int kRankingLines = 10;

}  // namespace

// Completes the caller's record in place with the room and the signed-in player, then sends it.
// Mode 1 sends nothing and just shows the notice about typing too fast. The result is true on
// every path, with or without a game server client, so it does not tell whether the line went out.
bool CDlgPublicRoom::OnSpeaker(ChatRecord* record, int mode)
{
    if (mode == 1) {
        m_chatView.AppendMessage(1, "", "您输入的太快，请稍候再尝试", m_chatFont, kNoticeHead, kNoticeBody);
        return true;
    }
    if (mode != 0 || !record)
        return true;
    const RoomPlayer self = g_localPlayer.GetSelf();
    record->matchid = GetMatchId();
    record->numberid = self.numberid;
    record->areaid = self.areaid;
    // At most 20 bytes of the nickname, cut between characters.
    std::memset(record->nickname, 0, sizeof record->nickname);
    // A letter followed by ten two-byte characters is 21 bytes and is cut to 19, as 20 would split
    // the last one. memcpy adds no terminator; the bytes after the name are zero from the memset.
    std::memcpy(record->nickname, self.base.nickname, GbkPrefixLength(self.base.nickname, 20));
    Log(LOG_INFO, "CDlgPublicRoom::OnSpeaker 1");
    if (m_gameClient)
        m_gameClient->SendProtocol<GameMsgId::Chat>(*record);
    return true;
}

// Lines of players name their sender; the others are the hall's, in its colour or in red.
LRESULT CDlgPublicRoom::OnChatLine(const ChatRecord* record)
{
    // The block covers the lines of this handler alone; the room's own notices, the lost link and
    // the ranking go to the chat view without this test.
    if (m_chatBlocked)
        return 1;
    if (!record)
        return 0;
    const std::string text = FieldText(record->context);
    // The record's value is the text colour for speaker, room and game master lines; the other
    // channels ignore it and use a fixed colour.
    const COLORREF colour = static_cast<COLORREF>(record->value);
    switch (record->channel) {
    case ChatChannel::SmallSpeaker:
    case ChatChannel::BigSpeaker:
    case ChatChannel::Room:
        m_chatView.AppendMessage(record->channel, FieldText(record->nickname) + "：", text, m_chatFont, 0, colour);
        break;
    case ChatChannel::GameMaster:
        m_chatView.AppendMessage(record->channel, "", text, m_chatFont, 0, colour);
        break;
    case ChatChannel::Wish:
        m_chatView.AppendMessage(record->channel, "", text, m_chatFont, 0, kWishBody);
        break;
    default:
        m_chatView.AppendMessage(record->channel, "", text, m_chatFont, 0, kSystemBody);
        break;
    }
    return 0;
}

LRESULT CDlgPublicRoom::OnLinkLost()
{
    m_chatView.AppendMessage(0, "", "您与服务器断开连接，请检查您的网络或稍后重新尝试", m_chatFont, kNoticeHead,
                             kNoticeBody);
    return 0;
}

LRESULT CDlgPublicRoom::OnCharmRanking(const CharmRanking* record)
{
    if (!record)
        return 0;
    for (int i = 0; i < kRankingLines; ++i) {
        const CharmEntry& entry = record->entries[i];
        // An entry with rank 0 is an empty slot; it is skipped, and the entries after it are still
        // shown.
        if (entry.rank == 0)
            continue;
        char line[256];
        std::snprintf(line, sizeof line, "%s【%d】 在魅力大冲关中排名第 %d 名，魅力值为 %d",
                      FieldText(entry.nickname).c_str(), entry.numberid, entry.rank, entry.charm);
        m_chatView.AppendMessage(1, "", line, m_chatFont, 0, kRankingBody);
    }
    return 0;
}

void CDlgPublicRoom::ShowRoomNotice()
{
    if (m_entry && !m_entry->defaulttext.empty())
        m_chatView.AppendText(1, m_entry->defaulttext, m_chatFont, kSystemBody);
}

// Only web addresses open: a link's text comes from other players and the servers.
void CDlgPublicRoom::OnLinkClick(int, int, int, std::string text)
{
    OpenWebAddress(text);
}

void CDlgPublicRoom::ShowSpeakerDialog(int command, int kind)
{
    // Both arrays live on this stack frame. SendMessage returns after the main window has handled
    // them, so a posted message could not carry them.
    const int32_t request[4] = {command, kind, m_entry ? m_entry->info.gameid : 0, GetMatchId()};
    CRect corner = m_tableRect;
    ClientToScreen(&corner);
    const int32_t point[2] = {corner.right, corner.bottom};
    if (CWnd* main = GetTopLevelParent())
        main->SendMessage(LobbyMessage::kShowSpeakerDialog, reinterpret_cast<WPARAM>(request),
                          reinterpret_cast<LPARAM>(point));
}
