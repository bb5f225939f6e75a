// The game master's user console: commands on one player, and the queries about that player.
#pragma once

// UI thread only. The room makes it once, then for each use of its menu entry gives it the
// player (SetTargetPlayer), centres and shows it; Enter and Escape hide it. Answers come from the
// lobby core while it is visible: 29001 as kGmCommandResult, 29006 as kGmPlayerData, 29002 as
// kGmList, 29003 as kGmMoneyRecords (LobbyMessages.h; lParam the record, valid during the call),
// and the direct calls ShowIdentity (25070) and AppendOutput (25201).

#include <functional>

#include "GmConsole.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "lobby/core/LobbyMessages.h"

class CDlgGM1 : public CGmConsole {
public:
    enum { IDD = 195 };
    enum Control {
        kTarget = 1104,
        kAddress = 1165,
        kMachine = 1171,
        kPlayerPane = 1167,
        kLoginPane = 1168,
        kTransferPane = 1169,
        kRechargePane = 1170,
        kPlayerQuery = 1162,
        kLoginQuery = 151,
        kTransferQuery = 1163,
        kRechargeQuery = 1173,
        kNickname = 1011,
        kRename = 1137,
        kResetLogin = 1052,
        kResetBank = 1047,
        kClearMac = 1048,
        kResetQuestion = 1054,
        kQuestion = 1145,
        kAnswer = 1094,
        kReason = 1172,
        kDissolve = 1130,
        kKick = 1134,
        kBanReason = 1154,
        kBanTime = 1155,
        kBan = 1156,
        kWarning = 1157,
        kWarn = 1158,
    };
    // The room's current record of a player (numberid, area id), or null once the player left.
    using PlayerLookup = std::function<const RoomPlayer*(int32_t numberid, int32_t areaid)>;

    CDlgGM1(CParvio* client, int32_t gameid, PlayerLookup lookup);
    ~CDlgGM1() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetTargetPlayer(const RoomPlayer* player);
    void ShowPlayer(const RoomPlayer& player);
    void ShowIdentity(const IdentityInfo& record);
    void AppendOutput(const char* text);
    // The most the player pane holds (about what a system edit box takes by default, 32,767
    // characters: hundreds of answer lines), and what it keeps of its newest lines when one more
    // would take it over.
    static constexpr size_t kMaxPaneBytes = 64 * 1024;
    static constexpr size_t kKeptPaneBytes = kMaxPaneBytes / 4 * 3;

private:
    void OnAnswer(const GmCommandRecord& answer) override;
    void OnButton(int id) override;
    // The numberid typed in 1104; 0 (after the box) when it is 0 or not a number.
    int32_t ReadTarget();
    // An address answer (31, 36) for a player other than the current target.
    bool IsOtherPlayersAddress(const GmCommandRecord& answer) const;
    // The remembered target's current record, when the player is still in the room.
    const RoomPlayer* TargetRecord() const;
    void RunCommand(int id, int32_t numberid);
    void KickSelf();
    void Query(int button, int pane);
    void ShowPane(int pane);
    void AppendToPane(const std::string& text);
    void OnMoneyRecords(const GmRecordList& list);

    const int32_t m_gameid;
    PlayerLookup m_lookup;
    int32_t m_targetNumberid = 0;
    int32_t m_targetAreaid = 0;
    bool m_hasTarget = false;
    CComboBox m_banTime;
    CComboBox m_questions;
    CEdit m_panes[4];
};
