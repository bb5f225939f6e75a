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
#include "platform/win/MessageList.h"

namespace LobbyMessage {

#define HALL_LOBBY_MESSAGES(X)                                                                                         \
    /* The main window. */                                                                                             \
    X(kEndAsCancel, WM_USER + 4) /* ends the main window as a Cancel */                                                \
    X(kCreateRoomPage, WM_USER + 16) /* posted: wParam the CParvio, lParam its game-list entry */                      \
    X(kLeaveRoom, WM_USER + 32) /* posted: wParam the CParvio, lParam its matchid */                                   \
    X(kOpenMatchPage, WM_USER + 80) /* posted: lParam the matchid */                                                   \
    X(kCloseMatchPage, WM_USER + 96) /* posted: the match page closes */                                               \
    X(kCloseRoom, WM_USER + 112) /* sent: wParam the matchid, lParam 1 */                                              \
    X(kLobbyResult, WM_USER + 128) /* sent: wParam the client, lParam the ResultInfo */                                \
    X(kCheckGameUpdate, WM_USER + 131) /* wParam the entry: 1 lets the caller go on, 0 stops it */                     \
    X(kMallList, WM_USER + 132) /* from the coin client: lParam the shop table */                                      \
    X(kCoinResult, WM_USER + 133) /* from the coin client: lParam the ResultInfo */                                    \
    X(kBagList, WM_USER + 134) /* from the coin client: lParam the bag table */                                        \
    X(kStockList, WM_USER + 136) /* from the coin client: lParam the StockList */                                      \
    X(kLotteryResult, WM_USER + 146) /* wParam a copy of the result's seven int32 */                                   \
    X(kShowBank, WM_USER + 147) /* posted by the game clients' link; no parameters */                                  \
    X(kPropInfo, WM_USER + 148) /* wParam propid, lParam propareaid */                                                 \
    X(kBagProp, WM_USER + 149) /* wParam propid, lParam propareaid */                                                  \
    /* Posted by the start-up settings: the card dialog shows once the main window has shown. */                       \
    X(kShowNoviceCard, WM_USER + 150)                                                                                  \
    /* Posted by a game-list entry of a web-page command (wParam the command): its modal dialog runs */                \
    /* once the list has finished with the click. */                                                                   \
    X(kWebCommand, WM_USER + 151)                                                                                      \
    /* Posted from the download threads (CUrlDownLoader's result poster): wParam the result code. */                   \
    X(kDownloadResult, WM_USER + 256)                                                                                  \
    X(kHandOff, 0x8000 + 0x100) /* WM_APP+0x100: lParam the work for the UI thread */                                  \
    /* The script dialogs a room asks the main window for: wParam int32_t[4] {command, kind or a */                    \
    /* second value, the room's gameid, its matchid}; for the loudspeaker lParam int32_t[2] {x, y}. */                 \
    X(kShowSpeakerDialog, WM_USER + 135)                                                                               \
    X(kShowMallDialog, WM_USER + 137)                                                                                  \
    /* A room, and the windows that talk to it. */                                                                     \
    /* The find-player box to its room (wParam the name, GBK); the game-server client to the main */                   \
    /* window (wParam the CParvio, lParam the FindPlayerRecord). */                                                    \
    X(kFindPlayer, WM_USER + 119)                                                                                      \
    X(kChatBlocked, WM_USER + 124) /* the chat options to the room: wParam 1 blocked, 0 not */                         \
    X(kChatLine, WM_USER + 900) /* the main window to a room: wParam the ChatRecord */                                 \
    X(kLinkLost, WM_USER + 901) /* posted by a room to itself: its game link is lost */                                \
    /* Posted by a room to itself when the game client could not be started: the box comes after the */                \
    /* handling that started it, which may hold a server link. */                                                      \
    X(kClientStartFailed, WM_USER + 902)                                                                               \
    X(kRoomOptionChanged, WM_USER + 2174) /* posted by the room settings dialog to its room after OK */                \
    X(kIpAnswer, WM_USER + 2175) /* posted by the room settings dialog's lookup to itself */                           \
    X(kCharmRanking, WM_USER + 3200) /* lParam the CharmRanking */                                                     \
    /* The game-master consoles: lParam the record, wParam 0 unless said. */                                           \
    X(kGmPlayerData, WM_USER + 2453) /* the user console: GmPlayerData */                                              \
    X(kGmMoneyRecords, WM_USER + 2454) /* the user console: GmRecordList of 29003 */                                   \
    /* The user console: GmRecordList of 29002 (login records); the server console: GmOnlineList, */                   \
    /* wParam the room's player map. */                                                                                \
    X(kGmList, WM_USER + 2455)                                                                                         \
    X(kGmCommandResult, WM_USER + 2456) /* both consoles: GmCommandRecord */                                           \
    X(kGmShowBox, WM_USER + 2460) /* posted by a console to itself: its pending box */                                 \
    /* The process control's window: data copied from another process (wParam the sender, lParam */                    \
    /* its size). */                                                                                                   \
    X(kAsynchronismData, WM_USER + 100)

HALL_DECLARE_MESSAGES(HALL_LOBBY_MESSAGES)
}  // namespace LobbyMessage

// The main window's deliveries to its service dialogs and pages (lobby/core/MainDialog.h): sent
// on the UI thread and waited for; a dialog answers 1 when it took the delivery.
namespace DialogMessage {

#define HALL_DIALOG_MESSAGES(X)                                                                                        \
    /* A result: wParam the code and lParam the value, or wParam 0 and lParam a ResultInfo*. */                        \
    /* The game servers' results reach the main window by it too (wParam the CParvio, lParam */                        \
    /* the ResultInfo), and the room's settings dialog takes the machine-lock answer by it */                          \
    /* (wParam the code). */                                                                                           \
    X(kResult, WM_USER + 4096)                                                                                         \
    /* The deliveries that have no message of their own elsewhere. */                                                  \
    X(kSetIdentityInfo, WM_USER + 4301) /* lParam const IdentityInfo* */                                               \
    X(kQuestionInfo, WM_USER + 4302) /* lParam const QuestionRecord* */                                                \
    X(kTransferLimits, WM_USER + 4303) /* lParam const TransferLimits* */                                              \
    X(kRecipientName, WM_USER + 4304) /* lParam const LobbyRequest25182* */                                            \
    X(kToggleMachineLock, WM_USER + 4305) /* wParam the reason, lParam const int32_t[3] ext1 to ext3 */                \
    /* The player card and the user centre read the local player again. */                                             \
    X(kRefreshValues, WM_USER + 4306)                                                                                  \
    X(kUpdateTooltips, WM_USER + 4307)                                                                                 \
    X(kPage4Result, WM_USER + 4308) /* wParam the code */                                                              \
    X(kAccountName, WM_USER + 4309) /* answers a const char* (the last account sent) */                                \
    X(kVerifyIndex, WM_USER + 4310) /* answers the verification picture's index */                                     \
    X(kShowNotice, WM_USER + 4311) /* lParam the text, shown in the dialog's own box */

HALL_DECLARE_MESSAGES(HALL_DIALOG_MESSAGES)
}  // namespace DialogMessage

// The lobby's windows take the controls' messages too: no number may mean two things to them.
HALL_CHECK_MESSAGES(LobbyMessagesAreDistinct,
                    HALL_CONTROL_MESSAGES(HALL_MESSAGE_CASE) HALL_LOBBY_MESSAGES(HALL_MESSAGE_CASE)
                        HALL_DIALOG_MESSAGES(HALL_MESSAGE_CASE))
