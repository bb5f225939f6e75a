// The room page of the main window: one room window per matchid, the match page and the home page.
#include "DlgRoomPage.h"

#include "DlgChildExplorer.h"
#include "DlgMatch.h"
#include "DlgPublicRoom.h"
#include "lobby/rooms/MatchItem.h"
#include "platform/win/DialogTemplate.h"

CDlgRoomPage::CDlgRoomPage() : CDialog(IDD, nullptr)
{
    DialogTemplate page;
    page.style = WS_CHILD | WS_CLIPCHILDREN;
    RegisterDialogTemplate(IDD, page);
}

CDlgRoomPage::~CDlgRoomPage()
{
    for (auto& room : m_rooms)
        delete room.second;
    delete m_matchDlg;
    delete m_explorer;
}

BOOL CDlgRoomPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_explorer = new CDlgChildExplorer();
    if (!m_explorer->Create(CDlgChildExplorer::IDD, this)) {
        delete m_explorer;
        m_explorer = nullptr;
    }
    return TRUE;
}

LRESULT CDlgRoomPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
        ResizeRooms(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
    return CDialog::WindowProc(message, wParam, lParam);
}

CDlgPublicRoom* CDlgRoomPage::FindPublicRoom(int32_t matchid) const
{
    auto it = m_rooms.find(matchid);
    return it == m_rooms.end() ? nullptr : it->second;
}

CDlgPublicRoom* CDlgRoomPage::FindPublicRoomByGameId(int32_t gameid) const
{
    for (const auto& room : m_rooms)
        if (room.second->m_entry && room.second->m_entry->info.gameid == gameid)
            return room.second;
    return nullptr;
}

CDlgPublicRoom* CDlgRoomPage::AddPublicRoom(CParvio* client, int32_t matchid, MatchItem* entry)
{
    auto* room = new CDlgPublicRoom();
    room->SetEntry(entry);
    if (!room->Create(CDlgPublicRoom::IDD, this)) {
        delete room;
        return nullptr;
    }
    room->SetGameServer(client);
    CRect area;
    GetClientRect(&area);
    room->MoveWindow(&area, FALSE);
    m_rooms[matchid] = room;
    return room;
}

CDlgMatch* CDlgRoomPage::ShowMatchDlg(CMatchClient* client, int32_t, MatchItem* entry)
{
    if (!m_matchDlg) {
        m_matchDlg = new CDlgMatch(client);
        if (!m_matchDlg->Create(CDlgMatch::IDD, this)) {
            delete m_matchDlg;
            m_matchDlg = nullptr;
            return nullptr;
        }
        CRect area;
        GetClientRect(&area);
        m_matchDlg->MoveWindow(&area, FALSE);
    }
    m_matchDlg->SetMatch(entry);
    return m_matchDlg;
}

void CDlgRoomPage::ResizeRooms(int width, int height)
{
    if (m_explorer && m_explorer->GetSafeHwnd())
        m_explorer->MoveWindow(0, 0, width, height);
    if (m_matchDlg && m_matchDlg->GetSafeHwnd())
        m_matchDlg->MoveWindow(0, 0, width, height);
    for (auto& room : m_rooms)
        if (room.second->GetSafeHwnd())
            room.second->MoveWindow(0, 0, width, height);
}
