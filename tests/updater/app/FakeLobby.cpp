// A stand-in for the lobby in the updater's tests: serves the pipe, asks for its own update once
// the updater says hello, and exits. Started again (by the updater), it only notes that.
//
// Settings from the environment:
//   HALL_FAKE_LOBBY_MARKER   file that gets "start" for each run; a run that finds a line there
//                            is the restart and ends at once
//   HALL_FAKE_LOBBY_SERVER   the update server's address (12817)
//   HALL_FAKE_LOBBY_INSTALL  install folder, HALL_FAKE_LOBBY_TEMP temporary folder (12820)
//   HALL_FAKE_LOBBY_PATH     the lobby path sent in 12820; this program's own file when unset
//   HALL_FAKE_LOBBY_HOLD     a file: once the updater's hello is in, "<file>.hello" is written and
//                            the records wait until the file exists
#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/pipe/PipeChannel.h"
#include "common/pipe/PipePort.h"
#include "tools/testkit/EventDeadline.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

class QuietSink : public IPipeChannelSink {
public:
    void OnMessage(CPipeChannel*, const uint8_t*, uint32_t) override {}
    void OnHello(CPipeChannel*, uint32_t) override {}
    void OnClose(CPipeChannel*, int) override {}
};

}  // namespace

int main()
{
    const std::string marker = Env("HALL_FAKE_LOBBY_MARKER");
    std::stringstream before;
    before << std::ifstream(marker).rdbuf();
    std::ofstream(marker, std::ios::app) << "start\n";
    if (!before.str().empty())
        return 0;  // started again after the update

    if (!PipePortStart("Quarn.LiveUpdate.Server"))
        return 2;
    QuietSink sink;
    CPipeChannel* channel = CreatePipeChannel("Quarn.Update", &sink, PIPE_MODE_SERVER);
    if (!channel || !channel->Start())
        return 3;
    WaitUntil([&] { return channel->IsHelloReceived(); }, kEventDeadlineMs, 10);
    if (!channel->IsHelloReceived())
        return 4;
    if (const std::string hold = Env("HALL_FAKE_LOBBY_HOLD"); !hold.empty()) {
        std::ofstream(hold + ".hello") << "hello\n";
        WaitUntil([&] { return access(hold.c_str(), F_OK) == 0; }, kEventDeadlineMs, 10);
    }

    std::string self = Env("HALL_FAKE_LOBBY_PATH");
    if (self.empty()) {
        char path[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
        self.assign(path, n > 0 ? static_cast<size_t>(n) : 0);
    }
    const std::vector<uint8_t> server = WriteAddUpdateServer(
        AddUpdateServerMessage{Env("HALL_FAKE_LOBBY_SERVER"), 0, 0});
    channel->SendData(server.data(), static_cast<uint32_t>(server.size()));
    UpdateAfterExitMessage request;
    request.name = "大厅";
    request.key = "Lobby";
    request.localPath = Env("HALL_FAKE_LOBBY_INSTALL");
    request.netPath = "Update/Lobby/";
    request.tempPath = Env("HALL_FAKE_LOBBY_TEMP");
    request.flags = 3;
    request.version = "2.0.1";  // what the tests' update list brings
    request.lobbyPath = self;
    const std::vector<uint8_t> update = WriteUpdateAfterExit(request);
    channel->SendData(update.data(), static_cast<uint32_t>(update.size()));
    channel->WaitUntilSent(5000);
    // The updater waits for this process to end before it replaces anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    channel->Close();
    channel->Release();
    PipePortShutdown();
    return 0;
}
