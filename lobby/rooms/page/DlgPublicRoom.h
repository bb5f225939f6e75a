// One room window of the room page: the room's entry, its links and its game client.
#pragma once

// UI thread only, except the links, which the dispatcher thread also uses through their own
// guards. The room neither owns its game-server client (the main window frees every one it made)
// nor its entry (the game list owns it). Until the room's own view exists, the window shows the
// room's name on a plain face.

#include <cstdint>
#include <sys/types.h>

#include "lobby/process/ProcessManager.h"
#include "platform/win/Dialog.h"

class CParvio;
class CShellClient;
class IPageCtrlSink;
struct MatchItem;

class CDlgPublicRoom : public CDialog {
public:
    enum { IDD = 137 };

    CDlgPublicRoom();
    ~CDlgPublicRoom() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Makes the client the room's game-server client; nothing for a null client.
    void SetGameServer(CParvio* client);
    int32_t GetMatchId() const;
    // Sits the signed-in player at a free seat of the table, through the room's table view; until
    // the view exists the request is only logged.
    void SitAtTable(int32_t table);

    MatchItem* m_entry = nullptr;
    CParvio* m_gameClient = nullptr;
    CShellClient* m_shell = nullptr;   // the link of the room's game client, or null
    pid_t m_gameProcess = 0;           // the started game client, 0 when none runs
    bool m_exiting = false;            // set while the room's game client shuts down
    IPageCtrlSink* m_pageSink = nullptr;
    CProcessManager m_processManager;  // the room's child game program

private:
    void OnPaint();
};
