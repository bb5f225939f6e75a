// The small dialogs of one room: blessing, flower exchange, player profile and the two game-master consoles.
#pragma once

// UI thread only. The room owns it: each dialog is made on its first command and kept until the
// room goes; closing one only hides it. The dialogs send on the room's game-server client.

#include <memory>

#include "lobby/rooms/PublicRoom.h"

class CDlgBless;
class CDlgFlower;
class CDlgGM1;
class CDlgGM2;
class CDlgPlayerInfo;
class CWnd;

class CRoomDialogs {
public:
    // The room commands that open a dialog.
    enum Command { kBless = 1007, kFlower = 1008, kPlayerInfo = 4077, kGmUser = 4122, kGmServer = 4123 };

    CRoomDialogs(IPublicRoom& room, CWnd* roomWindow);
    ~CRoomDialogs();

    // Opens the dialog of the command (the profile and the user console for the target); false
    // for another command. The dialog is centred on the room and shown.
    bool Open(int command, const RoomPlayer* target);

    HWND GetWindow(IPublicRoom::Dialog which) const;
    void OnBlessResult(int code);
    void OnFlowerResult(int code);
    void OnPlayerInfoResult(int code);
    void SetPlayerInfoSignature(int32_t areaid, int32_t numberid, const char* text);
    void AppendGmOutput(const char* text);
    void ShowGmIdentity(const IdentityInfo& record);

private:
    CWnd* Make(int command, const RoomPlayer* target);

    IPublicRoom& m_room;
    CWnd* m_roomWindow;
    std::unique_ptr<CDlgBless> m_bless;
    std::unique_ptr<CDlgFlower> m_flower;
    std::unique_ptr<CDlgPlayerInfo> m_playerInfo;
    std::unique_ptr<CDlgGM1> m_gmUser;
    std::unique_ptr<CDlgGM2> m_gmServer;
};
