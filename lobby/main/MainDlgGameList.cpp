// The main window's game list: the panel's tree answers the finders and takes the server's counts.
#include "MainDlg.h"

#include "lobby/rooms/gamelist/DlgGameList.h"

void CMainDlg::ReleaseGameList()
{
    if (!m_gameList)
        return;
    // Exactly one of the two ways may free the panel. Deleting it after DestroyWindow would free
    // it twice, while a panel whose window is missing gets no such message and must be deleted
    // directly.
    if (::IsWindow(m_gameList->GetSafeHwnd()))
        m_gameList->DestroyWindow();  // the panel deletes itself with its window
    else
        delete m_gameList;
    // From here on the finders below answer null or an empty list, so calls after the release stay
    // harmless.
    m_gameList = nullptr;
}

std::vector<MatchItem*> CMainDlg::GameListEntries()
{
    return m_gameList ? m_gameList->GetList().AllItems() : std::vector<MatchItem*>();
}

std::vector<MatchItem*> CMainDlg::GameListMatchEntries()
{
    return m_gameList ? m_gameList->GetList().MatchEntries() : std::vector<MatchItem*>();
}

// Null while there is no panel; callers such as TakeWaitingStart test for it before they use the
// entry.
MatchItem* CMainDlg::FindItemDataByMatchId(int32_t matchid)
{
    return m_gameList ? m_gameList->GetList().FindItemDataByMatchId(matchid) : nullptr;
}

bool CMainDlg::HasGameListTree()
{
    // The panel object can exist without its windows, so the panel's and the tree's are each
    // checked, in that order.
    return m_gameList && ::IsWindow(m_gameList->GetSafeHwnd()) && ::IsWindow(m_gameList->GetList().GetSafeHwnd());
}

void CMainDlg::SetHallOnlineCount(int32_t count)
{
    if (m_gameList)
        m_gameList->SetOnlineCount(count);
}

void CMainDlg::UpdateGameListItem(MatchItem* entry)
{
    if (!m_gameList || !entry)
        return;
    CGameList& list = m_gameList->GetList();
    // An entry without a node in the tree is passed over.
    if (const HTREEITEM node = list.FindNodeOfItem(entry))
        list.UpdateItem(node, entry);
}

void CMainDlg::RefreshMatchItems(int32_t itemid, int32_t matchid)
{
    if (m_gameList)
        m_gameList->GetList().RefreshMatchItems(itemid, matchid);
}

void CMainDlg::UpdateMatch(const MatchStatus& status)
{
    if (m_gameList)
        m_gameList->GetList().UpdateMatch(status.itemid, status.matchid, status);
}

void CMainDlg::PruneMatchNodes(int32_t itemid, int32_t matchid)
{
    if (m_gameList)
        m_gameList->GetList().PruneMatchNodes(itemid, matchid);
}

// Every caller asks for all nodes of the instance (the flag is false).
void CMainDlg::DeleteMatchItem(int32_t itemid, int32_t matchid, bool)
{
    if (m_gameList)
        m_gameList->GetList().DeleteMatchItem(itemid, matchid);
}

// Points to the list's own table, not to a copy: changes through it reach the list, and it must
// not be kept beyond ReleaseGameList.
std::map<int32_t, MatchStatus>* CMainDlg::GetMatchStatusMap()
{
    return m_gameList ? &m_gameList->GetList().MatchTable() : nullptr;
}

MatchItem* CMainDlg::FindParentItemDataByMatchId(int32_t matchid)
{
    return m_gameList ? m_gameList->GetList().FindParentItemDataByMatchId(matchid) : nullptr;
}

CWnd* CMainDlg::GetGameListPanel() const
{
    return m_gameList;
}
