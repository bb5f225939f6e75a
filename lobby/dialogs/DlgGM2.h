// The game master's server console: players of the room behind one address, server-wide switches, announcements.
#pragma once

// UI thread only. The room makes it once, then centres and shows it on each use of its menu
// entry; Enter and Escape hide it. Answers come from the lobby core while it is visible: 29001
// as kGmCommandResult, 29004 as kGmList (LobbyMessages.h; wParam a copy of the room's player map,
// lParam the GmOnlineList, both valid during the call).

#include "GmConsole.h"
#include "lobby/core/LobbyMessages.h"

class CDlgGM2 : public CGmConsole {
public:
    enum { IDD = 196 };
    enum Control {
        kPane = 1168,
        kSameIp = 1174,
        kRoomNotice = 1157,
        kRoomPublish = 1158,
        kWorldNotice = 1161,
        kWorldPublish = 1162,
    };

    explicit CDlgGM2(CParvio* client);
    ~CDlgGM2() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnAnswer(const GmCommandRecord& answer) override;
    void OnButton(int id) override;
    // Every command names the game master: own numberid and area id.
    void Send(int32_t code, int32_t operand1, const std::string& text = "");
};
