// The main window's start-up settings: window size, the match and coin links, manifest, novice card.
#include "HostPort.h"
#include "MainDlg.h"
#include "foundation/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/config/IniReader.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/SystemInfo.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// An integer of an INI file of the program folder; the default when the file or key is missing.
int32_t ReadIniInt(const char* relative, const char* section, const char* key, int32_t defValue)
{
    CIniReader ini(ExistingPath(relative));
    if (!ini.ReadFile())
        return defValue;
    return ini.GetValueInt(section, key, defValue);
}

}  // namespace

void CMainDlg::LoadStartupSettings()
{
    if (m_settingsLoaded)
        return;
    SetMaximized(ReadIniInt("config/WindowSize.ini", "windowsize", "maxsize", 1) == 1);
    CreatePages();
    CSystemInfo::Instance().TimeIn(9);

    std::string host;
    int32_t port = 0;
    const std::string match = CGlobalConfig::GetString("config.match.postserver");
    if (SplitHostPort(match, &host, &port))
        ConnectMatchServer(host, port, kLinkRelayed);
    else
        LogFormat(LOG_ERROR, "读取比赛服务中转地址失败, ip=%s", match.c_str());
    CSystemInfo::Instance().TimeIn(10);

    const std::string coin = CGlobalConfig::GetString("config.coinserver.postserver");
    if (SplitHostPort(coin, &host, &port))
        ConnectCoinServer(host, port, kLinkRelayed);
    else
        LogFormat(LOG_ERROR, "读取CoinServer中转地址失败, ip=%s", coin.c_str());
    CSystemInfo::Instance().TimeIn(11);

    LoadAdvertPage();
    RefreshOnlineCounts();
    m_settingsLoaded = true;
    if (m_liveUpdate)
        m_liveUpdate->LoadManifest(GetModuleFolder(nullptr) + "gameversioncombine.zip");
    // Shown from the main window's loop, once the window itself has shown: shown now, before it,
    // the card dialog would end up behind it.
    if (ReadIniInt("config/NoviceCard.ini", "autoshow", "show", 0) == 0)
        PostMessage(LobbyMessage::kShowNoviceCard);
    StartOnlineClock();
    SetTopmost(false);
    CSystemInfo::Instance().TimeIn(7);
}
