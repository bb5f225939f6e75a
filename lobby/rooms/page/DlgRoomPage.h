// The room page of the main window: one room window per matchid, the match page and the home page.
#pragma once

// UI thread only. The page owns its rooms; the main window takes a room out of the map when it
// closes its page and deletes its window then. Every child fills the page inside its two-pixel
// frame; the main window shows the one whose tab is selected. The private-room page is made with
// the page and never shown.

#include <cstdint>
#include <map>

#include "platform/win/Dialog.h"

class CDlgChildExplorer;
class CDlgMatch;
class CDlgPrivateRoom;
class CDlgPublicRoom;
class CMatchClient;
class CParvio;
struct MatchItem;

class CDlgRoomPage : public CDialog {
public:
    enum { IDD = 104 };

    CDlgRoomPage();
    ~CDlgRoomPage() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CDlgPublicRoom* FindPublicRoom(int32_t matchid) const;
    CDlgPublicRoom* FindPublicRoomByGameId(int32_t gameid) const;
    bool HasRooms() const { return !m_rooms.empty(); }
    // A new room window of the matchid, created as a child of the page and registered; null when
    // its window cannot be made.
    CDlgPublicRoom* AddPublicRoom(CParvio* client, int32_t matchid, MatchItem* entry);
    // The match page, made once, showing the entry; null when its window cannot be made.
    CDlgMatch* ShowMatchDlg(CMatchClient* client, int32_t matchid, MatchItem* entry);
    // Lays every child out at the page's size (when the page moved without changing size).
    void ResizeRooms(int width, int height);

    std::map<int32_t, CDlgPublicRoom*>& Rooms() { return m_rooms; }
    CDlgChildExplorer* GetChildExplorer() const { return m_explorer; }
    CDlgPrivateRoom* GetPrivateRoom() const { return m_privateRoom; }

    CDlgMatch* m_matchDlg = nullptr;  // the main window destroys it and clears this

private:
    void OnPaint();

    std::map<int32_t, CDlgPublicRoom*> m_rooms;
    CDlgChildExplorer* m_explorer = nullptr;
    CDlgPrivateRoom* m_privateRoom = nullptr;  // the empty private-room page
};
