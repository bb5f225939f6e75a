// What the link client asks of the table window, and the hand-off that runs it on the UI thread.
#pragma once

#include <cstdint>
#include <functional>

#include "ClientRecords.h"
#include "TableMessages.h"
#include "common/protocol/ChatRecord.h"
#include "common/protocol/MatchRecords.h"
#include "common/protocol/RelayBlob.h"
#include "common/protocol/RoomRecords.h"
#include "common/protocol/ShellLinkRecords.h"
#include "platform/win/WinDefs.h"

// Implemented by the table window. Thread contract: GetLinkWindow and GetMatchId are safe from any
// thread; every other operation runs on the UI thread, handed over by the link client (RunLinkCall), and may
// throw: the link client logs the message's catch text.
class ITableLink {
public:
    virtual ~ITableLink() = default;
    virtual HWND GetLinkWindow() = 0;
    virtual int32_t GetMatchId() = 0;

    virtual void OnGameMsg(const RelayBlob& record) = 0;  // 18002
    virtual void OnChat(const ChatRecord& record) = 0;  // 18003
    virtual void OnChangeSeatInGame(const SeatChangeInGame& record) = 0;  // 18010
    virtual void OnPlayerList(PlayerListBatch& batch) = 0;  // 18022
    virtual void OnMatchStartMsg(int32_t matchid, int32_t startlongs) = 0;  // 18040
    virtual void OnMatchStepMsg(const MatchStep& record) = 0;  // 18041
    virtual void OnGameResultMsg(const GameResult& record) = 0;  // 18060
    virtual void OnRankMsg(const RankList& record) = 0;  // 18103
    virtual void OnBonusMsg(const MatchBonus& record) = 0;  // 18105
    virtual void OnGsPlayerLeaveMsg(const MatchLeave& record) = 0;  // 18106
    virtual void OnMatchData(const MatchParams& record) = 0;  // 18110
    virtual void OnSignUpNumMsg(int32_t signupnum) = 0;  // 20003
    virtual void OnEndGameMsg(int32_t value) = 0;  // 20004
    virtual void OnBeKickedMsg(const BeKickedRecord& record) = 0;  // 20008
    virtual void OnUpdateInfoMsg(const ShellRoomInfo& record) = 0;  // 20009
    virtual void OnMatchInitMsg(const MatchInit& record) = 0;  // 20010

    // The table's message box (type 3 closes the table).
    virtual void ShowTableMessage(const char* text, int type) = 0;
    // The link is gone: the window starts its closing countdown (message 13032).
    virtual void NotifyLobbyLost(bool bactive, bool reconnect) = 0;
};

// Results of WM_LINK_CALL: 0 not run (the window is gone or closing), 1 run, 2 it threw.
enum : LRESULT { kLinkCallSkipped = 0, kLinkCallDone = 1, kLinkCallThrew = 2 };

// The table window's handler of WM_LINK_CALL: runs the hand-off and reports how it ended.
inline LRESULT RunLinkCall(WPARAM wParam)
{
    try {
        (*reinterpret_cast<std::function<void()>*>(wParam))();
        return kLinkCallDone;
    } catch (...) {
        return kLinkCallThrew;
    }
}
