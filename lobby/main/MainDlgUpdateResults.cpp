// The main window's handling of the live-update controller's reports and of loudspeaker messages.
#include "MainDlg.h"

#include <cstdio>

#include "common/update/UpdateFailure.h"
#include "foundation/base/Log.h"
#include "lobby/rooms/PublicRoom.h"

// Turns live-update results into message boxes and delivers loudspeaker messages to their room.
// The first result leads to a success box or to ShowUpdateFailure, which chooses the text and
// whether the box carries the retry value; other statuses show nothing. A close request goes to
// CloseFromLogin, while the remaining two reports are ignored.
void CMainDlg::OnUpdateResult(const std::vector<ModuleUpdateResult>& results)
{
    // Comes before the test for an empty list, so the updater is closed even when there is no
    // result to show.
    if (m_liveUpdate)
        m_liveUpdate->CloseUpdater(0);
    if (results.empty())
        return;
    // Only the first result counts: it is the module the player asked for.
    const ModuleUpdateResult& first = results.front();
    char text[512];
    if (first.status == 0) {
        snprintf(text, sizeof text, "%s 更新成功，您可以在大厅中双击列表进入该房间", first.name.c_str());
        LogFormat(LOG_INFO, "CMainDlg::OnUpdateResult(), %s (%s)", text, first.key.c_str());
        ShowBoxEx(text, 64, 0);
    } else if (first.status == 1 || first.status == kUpdateInterrupted) {
        ShowUpdateFailure(first);
    }
}

void CMainDlg::ShowUpdateFailure(const ModuleUpdateResult& result)
{
    // Stays null for a cause of kOther; that selects the general text below and a box with value 0
    // instead of kRetryUpdateBoxValue.
    const char* format = nullptr;
    if (result.status == kUpdateInterrupted) {
        format = "%s 更新未完成，更新程序已中途退出，点击确定重新尝试";
    } else {
        switch (UpdateFailureCauseOf(result.statusText)) {
        case UpdateFailureCause::kNoSpace:
            format = "%s 更新失败，磁盘空间不足，请清理磁盘空间后点击确定重新尝试";
            break;
        case UpdateFailureCause::kNoPermission:
            format = "%s 更新失败，没有写入游戏目录的权限，请检查目录权限后点击确定重新尝试";
            break;
        case UpdateFailureCause::kOther:
            break;
        }
    }
    char text[512];
    if (!format) {
        snprintf(text, sizeof text, "%s 更新失败，请确保更新时游戏不处于运行状态并检查您的网络连接或稍后重新尝试",
                 result.name.c_str());
        ShowBoxEx(text, 16, 0);
        return;
    }
    snprintf(text, sizeof text, format, result.name.c_str());
    LogFormat(LOG_WARN, "CMainDlg::ShowUpdateFailure(), %s (%s)", text, result.statusText.c_str());
    ShowBoxEx(text, 16 | 1, kRetryUpdateBoxValue);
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
    // Has to come before the room gets the record: the masking works on the record's own text,
    // which the room then receives.
    MaskSensitiveWords(record->context);
    Log(LOG_INFO, "CMainDlg::OnSpeaker(),1");
    room->OnSpeaker(record, 0);
    return true;
}
