// The room page of the main window: one room window per matchid, the match page and the home page.
#include "DlgRoomPage.h"

#include "DlgChildExplorer.h"
#include "DlgPrivateRoom.h"
#include "lobby/dialogs/DlgMatch.h"
#include "DlgPublicRoom.h"
#include "foundation/base/Log.h"
#include "lobby/rooms/MatchItem.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"

namespace {

// Every child of the page lies inside its two-pixel frame.
CRect ChildArea(int width, int height)
{
    CRect area(0, 0, width, height);
    // Takes two pixels off each side: a page of 1000 by 600 gives the area from (2, 2) to (998,
    // 598), which is 996 by 596.
    area.DeflateRect(2, 2);
    return area;
}

}  // namespace

// The template is registered under IDD here, so it exists before the page's window is created from
// it.
CDlgRoomPage::CDlgRoomPage() : CDialog(IDD, nullptr)
{
    DialogTemplate page;
    page.style = WS_CHILD | WS_CLIPCHILDREN;
    RegisterDialogTemplate(IDD, page);
}

CDlgRoomPage::~CDlgRoomPage()
{
    // Rooms still in the map are deleted here, so a room deleted elsewhere must be taken out of
    // the map first. The same goes for m_matchDlg, which must be null once it has been destroyed.
    for (auto& room : m_rooms)
        delete room.second;
    delete m_matchDlg;
    delete m_privateRoom;
    delete m_explorer;
}

BOOL CDlgRoomPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    m_explorer = new CDlgChildExplorer();
    // A child that cannot be made leaves a null pointer and the page opens without it, so users of
    // the getters must expect null.
    if (!m_explorer->Create(CDlgChildExplorer::IDD, this)) {
        delete m_explorer;
        m_explorer = nullptr;
    }
    m_privateRoom = new CDlgPrivateRoom();
    if (!m_privateRoom->Create(CDlgPrivateRoom::IDD, this)) {
        delete m_privateRoom;
        m_privateRoom = nullptr;
    }
    return TRUE;
}

LRESULT CDlgRoomPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // Claims the background as erased; OnPaint fills the whole client area itself, and erasing
        // first would only add flicker.
        return TRUE;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE: {
        // The base class handles the new size before the children are laid out. The low word of
        // lParam is the client width, the high word its height.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        ResizeRooms(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return result;
    }
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

// The page's ground with a light and a dark frame around the children.
void CDlgRoomPage::OnPaint()
{
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    dc.FillSolidRect(&area, RGB(85, 179, 253));
    CBrush light(RGB(136, 201, 254)), dark(RGB(1, 108, 204));
    dc.FrameRect(&area, &light);
    // FrameRect draws one pixel wide, so the light and dark frames together fill exactly the two
    // pixels that ChildArea keeps free.
    area.DeflateRect(1, 1);
    dc.FrameRect(&area, &dark);
}

CDlgPublicRoom* CDlgRoomPage::FindPublicRoom(int32_t matchid) const
{
    auto it = m_rooms.find(matchid);
    return it == m_rooms.end() ? nullptr : it->second;
}

CDlgPublicRoom* CDlgRoomPage::FindPublicRoomByGameId(int32_t gameid) const
{
    // Rooms are visited in ascending matchid, so if several share a gameid the lowest matchid
    // wins. Rooms without an entry are passed over.
    for (const auto& room : m_rooms)
        if (room.second->m_entry && room.second->m_entry->info.gameid == gameid)
            return room.second;
    return nullptr;
}

CDlgPublicRoom* CDlgRoomPage::AddPublicRoom(CParvio* client, int32_t matchid, MatchItem* entry)
{
    LogFormat(LOG_DEBUG, "CDlgRoomPage::AddPublicRoom, matchid = %d", matchid);
    auto* room = new CDlgPublicRoom();
    // The entry is set before Create, so it is already there while the window is being set up; the
    // client follows once the window exists.
    room->SetEntry(entry);
    if (!room->Create(CDlgPublicRoom::IDD, this)) {
        delete room;
        return nullptr;
    }
    room->SetGameServer(client);
    CRect page;
    GetClientRect(&page);
    const CRect area = ChildArea(page.Width(), page.Height());
    room->MoveWindow(&area, FALSE);
    // Registered last, so a failed creation leaves no trace in the map. The matchid must not be
    // registered yet, because the assignment would replace the earlier pointer without deleting
    // its room.
    m_rooms[matchid] = room;
    return room;
}

CDlgMatch* CDlgRoomPage::ShowMatchDlg(CMatchClient* client, int32_t, MatchItem* entry)
{
    if (!m_matchDlg) {
        m_matchDlg = new CDlgMatch(client);
        if (!m_matchDlg->Create(CDlgMatch::IDD, this)) {
            delete m_matchDlg;
            // Back to null, so the next call tries again and the destructor does not delete the
            // page twice.
            m_matchDlg = nullptr;
            return nullptr;
        }
        CRect page;
        GetClientRect(&page);
        const CRect area = ChildArea(page.Width(), page.Height());
        m_matchDlg->MoveWindow(&area, FALSE);
    }
    m_matchDlg->SetMatch(entry);
    return m_matchDlg;
}

void CDlgRoomPage::ResizeRooms(int width, int height)
{
    const CRect area = ChildArea(width, height);
    if (m_explorer && m_explorer->GetSafeHwnd())
        m_explorer->MoveWindow(&area, FALSE);
    if (m_matchDlg && m_matchDlg->GetSafeHwnd())
        m_matchDlg->MoveWindow(&area, FALSE);
    // Hidden rooms are resized too, so selecting another tab needs no new layout.
    for (auto& room : m_rooms)
        if (room.second->GetSafeHwnd())
            room.second->MoveWindow(&area, TRUE);
}
