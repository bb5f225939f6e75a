// The player panel of the table window: its background and the player list beside it.
#include "PlayerListWnd.h"

#include "ConfigValues.h"
#include "SkinScrollFrame.h"
#include "platform/draw/DrawingHelpers.h"

// Hosts a background picture and a player list in one child window and hands column setup and
// player data straight to the list. The order of calls matters: Create makes the panel and then
// the list in it, and SetScrollSkin needs both the list window and the skin folder set before it.
// A WM_SIZE leads to OnSize, which gives the list the space to the right of the background.
CPlayerListWnd::~CPlayerListWnd()
{
    DestroyWindow();
}

BOOL CPlayerListWnd::Create(const RECT& rect, CWnd* parent, UINT id, HBITMAP background)
{
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, id))
        return FALSE;
    if (!m_list.Create(rect, this, id))
        return FALSE;
    // Taken over only once both windows exist; after a FALSE the bitmap is still the caller's.
    if (background)
        m_background.Attach(background);
    return TRUE;
}

BOOL CPlayerListWnd::Create(CWnd* parent, UINT id, HBITMAP background)
{
    return Create(CRect(0, 0, 0, 0), parent, id, background);
}

void CPlayerListWnd::SetSkinFolder(const std::string& folder)
{
    m_skinfolder = folder;
    m_list.SetSkinFolder(folder);
}

// The list's bars become skin bars drawn from the image of the skin folder; none without one.
void CPlayerListWnd::SetScrollSkin(const std::string& scrollImage)
{
    // A bitmap in m_scroll marks the skin as set, so later calls change nothing.
    if (m_scroll.m_hObject || !m_list.m_hWnd || !m_scroll.Attach(LoadSkinBitmap(m_skinfolder, scrollImage)))
        return;
    SkinScrollWindow(&m_list, m_scroll);
}

void CPlayerListWnd::Init(const std::string& columns, CWnd* table, int playmode, int32_t matchid)
{
    m_list.Init(columns, table, playmode, matchid);
}

void CPlayerListWnd::UpdatePlayers(const std::map<uint64_t, RoomPlayer>& players)
{
    m_list.UpdatePlayers(players);
}

void CPlayerListWnd::SetPlayerMatchList(const std::vector<RankEntry>& list)
{
    m_list.SetPlayerMatchList(list.data(), static_cast<int>(list.size()));
}

void CPlayerListWnd::OnSize(int cx, int cy)
{
    // The panel exists before its list, so a size may come with no list to move yet.
    if ((cx == 0 && cy == 0) || !m_list.m_hWnd)
        return;
    const int left = GetBitmapSize(static_cast<HBITMAP>(m_background.m_hObject)).cx;
    // A skinned list is moved without its frame, then skinned again in its new place.
    const bool skinned = CSkinScrollFrame::FromTarget(m_list.m_hWnd) != nullptr;
    if (skinned)
        UnskinScrollWindow(&m_list);
    // A background 200 wide in a 500 x 300 panel leaves the list x 200 to 500.
    m_list.MoveWindow(left, 0, cx - left, cy);
    if (skinned)
        SkinScrollWindow(&m_list, m_scroll);
}

LRESULT CPlayerListWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        if (m_background.m_hObject)
            DrawBitmap(reinterpret_cast<CDC*>(wParam), 0, 0, static_cast<HBITMAP>(m_background.m_hObject), 0, 0,
                       SRCCOPY);
        return TRUE;
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return result;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
