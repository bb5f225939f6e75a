// The live-update controller's request for an update of the lobby itself.
#include "LiveUpdateImpl.h"

#include "UpdaterPacker.h"

#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/update/LobbyUpdateCheck.h"
#include "foundation/base/Log.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/TextConv.h"
#include "common/pipe/PipeChannel.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

const char kLobbyPackageName[] = "游戏大厅更新包";
const char kLobbyKey[] = "Lobby";
const char kDefaultNetPath[] = "Update/Lobby/";
const char kDefaultTempPath[] = "Update\\Lobby\\";
const uint32_t kHelloWaitMs = 1900;  // as long as a first test and 19 more 100 ms apart
// SetWindowPos arguments that bring the updater's window to the top and show it.
const int32_t kTop = 0;
const int32_t kShowNoSizeNoMove = 0x40 | 0x02 | 0x01;

// The lobby's own program file, GBK.
std::string OwnProgramPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return n > 0 ? Utf8ToAnsi(std::string(path, static_cast<size_t>(n))) : "";
}

}  // namespace

void CLiveUpdate::UpdateLobby(int32_t mode, const std::string& version, const std::string& localPath,
                              const std::string& netPath, const std::string& tempPath, int32_t flags, int32_t stay)
{
    RequestLobby(LobbyRequest{version, mode, flags, stay, localPath, netPath, tempPath});
}

void CLiveUpdate::UpdateLobbyDefault(int32_t mode, const std::string& version, int32_t flags, int32_t stay)
{
    RequestLobby(LobbyRequest{version, mode, flags, stay, "", kDefaultNetPath, kDefaultTempPath});
}

void CLiveUpdate::RequestLobby(const LobbyRequest& request)
{
    if (m_lobbyUpdateRequested) {
        SetUpdaterWindowPos(kTop, -1, -1, -1, -1, kShowNoSizeNoMove);
        return;
    }
    if (!IsUpdaterAlive()) {
        // Only a copy unpacked by this call is started; without one the request waits for a hello.
        const std::string program = CUpdaterPacker::PackAndUnpack();
        if (!program.empty())
            StartProgram(Utf8ToAnsi(program));
    }
    // The UI thread waits for the hello, and goes on the moment it is in.
    if (m_channel)
        m_channel->WaitForHello(kHelloWaitMs);
    m_lobbyRequest = request;
    m_lobbyUpdateRequested = true;
    if (m_updaterConnected) {
        const LobbyRequest& r = m_lobbyRequest;
        RequestLobbyUpdateWithPaths(r.mode, r.version, r.localPath, r.netPath, r.tempPath, r.flags, r.stay);
    }
}

void CLiveUpdate::RequestLobbyUpdate(int32_t mode, const std::string& version, int32_t flags, int32_t stay)
{
    RequestLobbyUpdateWithPaths(mode, version, "", kDefaultNetPath, kDefaultTempPath, flags, stay);
}

bool CLiveUpdate::RequestLobbyUpdateWithPaths(int32_t mode, const std::string& version, const std::string& localPath,
                                              const std::string& netPath, const std::string& tempPath, int32_t flags,
                                              int32_t stay)
{
    UpdateAfterExitMessage request;
    request.serverType = m_preferredType;
    request.name = kLobbyPackageName;
    request.key = kLobbyKey;
    request.localPath = localPath;
    request.netPath = netPath;
    request.tempPath = tempPath;
    request.mode = mode;
    request.flags = flags;
    request.stay = stay;
    request.version = version;
    request.lobbyPath = OwnProgramPath();
    const std::vector<uint8_t> record = WriteUpdateAfterExit(request);
    if (record.empty())
        return Send(record);  // logs why nothing is asked: nothing is handed over
    // What this hand-over asks for, with the lobby installed now: a start that finds both the same
    // does not hand itself over again. The updater writes what it installed in its place.
    LobbyHandOver handOver;
    handOver.asked = version;
    GetInstalledVersion(kLobbyKey, &handOver.version, &handOver.checksum);
    if (!RecordLobbyHandOver(GetModuleFolder(nullptr), handOver))
        LogFormat(LOG_ERROR, "the lobby's hand-over to the updater for %s cannot be recorded in config: %s",
                  version.c_str(), strerror(errno));
    return Send(record);
}
