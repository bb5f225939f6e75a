// Every private window message of the lobby, each named once for the windows at both its ends.
#pragma once

// Numbers from WM_USER unless said. A number that reaches more than one kind of window keeps one
// name; beside it: who sends it to whom, and what wParam and lParam carry. Records passed by
// pointer in a sent message live only during the call. The lobby also uses two of the controls'
// messages (controls/ControlMessages.h) by their names there: WM_QUERY_PAGE_CLOSE, which the tab
// strip sends the main window and a room posts it to leave a lottery room, and WM_XPBUTTON_DOWN,
// which a props button posts to its room and the room sends on to the main window as a script
// dialog request (wParam int32_t[4] as below).

#include "controls/ControlMessages.h"
#include "platform/win/WinDefs.h"

namespace LobbyMessage {
// The main window.
constexpr UINT kEndAsCancel = WM_USER + 4;         // ends the main window as a Cancel
constexpr UINT kCreateRoomPage = WM_USER + 16;     // posted: wParam the CParvio, lParam its game-list entry
constexpr UINT kLeaveRoom = WM_USER + 32;          // posted: wParam the CParvio, lParam its matchid
constexpr UINT kOpenMatchPage = WM_USER + 80;      // posted: lParam the matchid
constexpr UINT kCloseMatchPage = WM_USER + 96;     // posted: the match page closes
constexpr UINT kCloseRoom = WM_USER + 112;         // sent: wParam the matchid, lParam 1
constexpr UINT kLobbyResult = WM_USER + 128;       // sent: wParam the client, lParam the ResultInfo
constexpr UINT kCheckGameUpdate = WM_USER + 131;   // wParam the entry: 1 lets the caller go on, 0 stops it
constexpr UINT kMallList = WM_USER + 132;          // from the coin client: lParam the shop table
constexpr UINT kCoinResult = WM_USER + 133;        // from the coin client: lParam the ResultInfo
constexpr UINT kBagList = WM_USER + 134;           // from the coin client: lParam the bag table
constexpr UINT kStockList = WM_USER + 136;         // from the coin client: lParam the StockList
constexpr UINT kLotteryResult = WM_USER + 146;     // wParam a copy of the result's seven int32
constexpr UINT kShowBank = WM_USER + 147;          // posted by the game clients' link; no parameters
constexpr UINT kPropInfo = WM_USER + 148;          // wParam propid, lParam propareaid
constexpr UINT kBagProp = WM_USER + 149;           // wParam propid, lParam propareaid
// Posted by the start-up settings: the card dialog shows once the main window has shown.
constexpr UINT kShowNoviceCard = WM_USER + 150;
// Posted by a game-list entry of a web-page command (wParam the command): its modal dialog runs
// once the list has finished with the click.
constexpr UINT kWebCommand = WM_USER + 151;
constexpr UINT kHandOff = 0x8000 + 0x100;          // WM_APP+0x100: lParam the work for the UI thread
// The script dialogs a room asks the main window for: wParam int32_t[4] {command, kind or a
// second value, the room's gameid, its matchid}; for the loudspeaker lParam int32_t[2] {x, y}.
constexpr UINT kShowSpeakerDialog = WM_USER + 135;
constexpr UINT kShowMallDialog = WM_USER + 137;

// A room, and the windows that talk to it.
// The find-player box to its room (wParam the name, GBK); the game-server client to the main
// window (wParam the CParvio, lParam the FindPlayerRecord).
constexpr UINT kFindPlayer = WM_USER + 119;
constexpr UINT kChatBlocked = WM_USER + 124;       // the chat options to the room: wParam 1 blocked, 0 not
constexpr UINT kChatLine = WM_USER + 900;          // the main window to a room: wParam the ChatRecord
constexpr UINT kLinkLost = WM_USER + 901;          // posted by a room to itself: its game link is lost
// Posted by a room to itself when the game client could not be started: the box comes after the
// handling that started it, which may hold a server link.
constexpr UINT kClientStartFailed = WM_USER + 902;
constexpr UINT kRoomOptionChanged = WM_USER + 2174;  // posted by the room settings dialog to its room after OK
constexpr UINT kIpAnswer = WM_USER + 2175;         // posted by the room settings dialog's lookup to itself
constexpr UINT kCharmRanking = WM_USER + 3200;     // lParam the CharmRanking

// The game-master consoles: lParam the record, wParam 0 unless said.
constexpr UINT kGmPlayerData = WM_USER + 2453;     // the user console: GmPlayerData
constexpr UINT kGmMoneyRecords = WM_USER + 2454;   // the user console: GmRecordList of 29003
// The user console: GmRecordList of 29002 (login records); the server console: GmOnlineList,
// wParam the room's player map.
constexpr UINT kGmList = WM_USER + 2455;
constexpr UINT kGmCommandResult = WM_USER + 2456;  // both consoles: GmCommandRecord
constexpr UINT kGmShowBox = WM_USER + 2460;        // posted by a console to itself: its pending box

// The process control's window: data copied from another process (wParam the sender, lParam its size).
constexpr UINT kAsynchronismData = WM_USER + 100;
}  // namespace LobbyMessage

// The main window's deliveries to its service dialogs and pages (lobby/core/MainDialog.h): sent
// on the UI thread and waited for; a dialog answers 1 when it took the delivery.
namespace DialogMessage {
// A result: wParam the code and lParam the value, or wParam 0 and lParam a ResultInfo*. The game
// servers' results reach the main window by it too (wParam the CParvio, lParam the ResultInfo),
// and the room's settings dialog takes the machine-lock answer by it (wParam the code).
constexpr UINT kResult = WM_USER + 4096;
// The deliveries that have no message of their own elsewhere.
constexpr UINT kSetIdentityInfo = WM_USER + 4301;    // lParam const IdentityInfo*
constexpr UINT kQuestionInfo = WM_USER + 4302;       // lParam const QuestionRecord*
constexpr UINT kTransferLimits = WM_USER + 4303;     // lParam const TransferLimits*
constexpr UINT kRecipientName = WM_USER + 4304;      // lParam const LobbyRequest25182*
constexpr UINT kToggleMachineLock = WM_USER + 4305;  // wParam the reason, lParam const int32_t[3] ext1 to ext3
constexpr UINT kRefreshValues = WM_USER + 4306;      // the player card and the user centre read the local player again
constexpr UINT kUpdateTooltips = WM_USER + 4307;
constexpr UINT kPage4Result = WM_USER + 4308;        // wParam the code
constexpr UINT kAccountName = WM_USER + 4309;        // answers a const char* (the last account sent)
constexpr UINT kVerifyIndex = WM_USER + 4310;        // answers the verification picture's index
constexpr UINT kShowNotice = WM_USER + 4311;         // lParam the text, shown in the dialog's own box
}  // namespace DialogMessage
