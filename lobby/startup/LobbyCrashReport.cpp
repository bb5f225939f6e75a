// The lobby's crash reporter: installed with its three attached files, removed at the end.
#include "lobby/startup/LobbyCrashReport.h"

#include "foundation/base/Clock.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/GlobalConfig.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/crash/CrashReporter.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

// Fills a CrashInstallInfo from the program folder and the configuration, hands it to
// CrashInstall, and registers the attached files by path only after that has succeeded. The upload
// address and the area number are read from CGlobalConfig during the call, so the configuration
// has to be loaded before it.
bool InstallLobbyCrashReporter(const std::string& appName)
{
    std::string folder = GetModulePath();
    CrashInstallInfo info;
    info.appName = appName;
    info.appVersion = "1.0.0";
    info.subject = "游戏错误报告";
    info.reportFolder = folder + "crash";
    info.uploadAddress = CGlobalConfig::GetString("config.crashreport.upload");
    info.restart = true;
    info.senderPath = folder + "CrashSender";
    if (CrashInstall(info) != 0)
        return false;
    // A sender that is not running costs only this warning; the installation still counts as
    // successful.
    if (!CrashSenderRunning())
        Log(LOG_WARN, "crash reports stay local: the program folder's CrashSender cannot be started");

    char gameList[64];
    std::snprintf(gameList, sizeof(gameList), "%" PRId32 ".gl", CGlobalConfig::GetInt("config.areaid", 0));
    time_t now = static_cast<time_t>(GetUnixSeconds());
    tm today{};
    localtime_r(&now, &today);
    char log[128];
    // The path is fixed from the local date at installation, so it does not follow a change of
    // day. Month 3 is written as "-3" in the folder but as "-03" in the file name.
    std::snprintf(log, sizeof(log), "log/%d-%d/%s_%d-%02d-%02d.log", today.tm_year + 1900, today.tm_mon + 1,
                  LobbyLogName().c_str(), today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    CrashAddFile((folder + "stringtable.dat").c_str(), "StringTable File");
    CrashAddFile((folder + gameList).c_str(), "Game List");
    CrashAddFile((folder + log).c_str(), "Log File");
    return true;
}

void RemoveLobbyCrashReporter()
{
    CrashUninstall();
}
