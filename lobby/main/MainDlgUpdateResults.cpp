// The main window's handling of the live-update controller's reports and of loudspeaker messages.
#include "MainDlg.h"

#include <cstdio>

#include "foundation/base/Log.h"
#include "lobby/rooms/PublicRoom.h"

void CMainDlg::OnUpdateResult(const std::vector<ModuleUpdateResult>& results)
{
    if (m_liveUpdate)
        m_liveUpdate->CloseUpdater(0);
    if (results.empty())
        return;
    // Only the first result counts: it is the module the player asked for.
    const ModuleUpdateResult& first = results.front();
    char text[512];
    if (first.status == 0) {
        snprintf(text, sizeof text, "%s 更新成功，您可以在大厅中双击列表进入该房间", first.name.c_str());
        ShowBoxEx(text, 64, 0);
    } else if (first.status == 1) {
        snprintf(text, sizeof text, "%s 更新失败，请确保更新时游戏不处于运行状态并检查您的网络连接或稍后重新尝试",
                 first.name.c_str());
        ShowBoxEx(text, 16, 0);
    }
}

void CMainDlg::OnLobbyUpdateError(int32_t, const std::string&) {}

void CMainDlg::OnUpdaterReport(int32_t, int32_t, int32_t, int32_t) {}

void CMainDlg::OnCloseLobby(int32_t)
{
    CloseFromLogin();
}

bool CMainDlg::OnSpeaker(ChatRecord* record, int)
{
    if (!record)
        return false;
    IPublicRoom* room = FindPublicRoom(record->matchid);
    if (!room) {
        LogFormat(LOG_ERROR, "CMainDlg::OnSpeaker(), 找不到matchid = %d的房间", record->matchid);
        return false;
    }
    MaskSensitiveWords(record->context);
    Log(LOG_INFO, "CMainDlg::OnSpeaker(),1");
    room->OnSpeaker(record, 0);
    return true;
}
