// The Updater program in a process of its own, installed as the lobby packs it, against a lobby
// played by the test (or by the fake lobby program) and a loopback HTTP server.
#include "foundation/util/TextConv.h"
#include "common/update/InstallLeftovers.h"
#include "common/update/VersionIni.h"
#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/pipe/PipePort.h"
#include "platform/ipc/ChildProcess.h"
#include "platform/ipc/RuntimeFolder.h"
#include "tests/common/pipe/PipeTestEndpoint.h"
#include "tests/support/PrivateXServer.h"
#include "tools/testkit/HttpTestServer.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/WinTestApp.h"
#include "tools/testkit/UpdateFixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::string ToString(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class UpdaterProgramTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        InstallUpdater();
    }
    void TearDown() override
    {
        if (m_updater && IsProcessAlive(m_updater))
            kill(static_cast<pid_t>(m_updater), SIGKILL);
        if (m_lobby && IsProcessAlive(m_lobby))
            kill(static_cast<pid_t>(m_lobby), SIGKILL);
        for (const char* name : {"HALL_FAKE_LOBBY_MARKER", "HALL_FAKE_LOBBY_SERVER", "HALL_FAKE_LOBBY_INSTALL",
                                 "HALL_FAKE_LOBBY_TEMP", "HALL_FAKE_LOBBY_PATH", "HALL_FAKE_LOBBY_HOLD"})
            unsetenv(name);
    }
    // The files the program folder's Update.xml lists, copied as the lobby's packer copies them.
    void InstallUpdater()
    {
        std::ifstream in(std::string(HALL_PROGRAM_FOLDER) + "Update.xml");
        std::stringstream text;
        text << in.rdbuf();
        const std::string list = text.str();
        const std::regex item("<(File|Directory) Name=\"([^\"]+)\"");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), item); it != std::sregex_iterator(); ++it) {
            std::string name = (*it)[2];
            for (char& c : name)
                if (c == '\\')
                    c = '/';
            const fs::path to = fs::path(m_folder.Path()) / name;
            fs::create_directories(to.parent_path());
            fs::copy(fs::path(HALL_PROGRAM_FOLDER) / name, to,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        ASSERT_TRUE(fs::exists(m_folder.Path() + "Updater"));
    }
    uint32_t StartUpdater()
    {
        m_updater = StartChildProgram(m_folder.Path() + "Updater", m_folder.Path());
        return m_updater;
    }
    bool WaitForExit(uint32_t pid, int ms = 30000)
    {
        return PumpUntil([&] { return !IsProcessAlive(pid); }, ms);
    }
    // The updater's log, as UTF-8.
    std::string LogText()
    {
        std::string text;
        if (!fs::exists(m_folder.Path() + "log"))
            return text;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder.Path() + "log"))
            if (entry.is_regular_file() && entry.path().filename().string().rfind("Update_", 0) == 0) {
                std::stringstream bytes;
                bytes << std::ifstream(entry.path()).rdbuf();
                text += AnsiToUtf8(bytes.str());
            }
        return text;
    }
    bool PipeServed()
    {
        return PumpUntil([] { return fs::exists(GetRuntimePath("quarn.Quarn.Update")); }, kEventDeadlineMs);
    }
    // Serves the module "key" under Update/<folder>/ with the files.
    void Serve(const std::string& folder, const std::string& key, const std::vector<ModuleFile>& files)
    {
        const std::string net = "/Update/" + folder + "/";
        m_server.AddFile(net + key + ".xml.zip", ListZip(key, ListXml(files, "", "2.0.1")));
        for (const ModuleFile& file : files)
            m_server.AddFile(net + file.name + ".zip", file.OwnZip());
    }

    TempProgramFolder m_folder;
    ScopedRuntimeFolder m_runtimeFolder;
    HttpTestServer m_server;
    uint32_t m_updater = 0;
    uint32_t m_lobby = 0;
};

TEST_F(UpdaterProgramTest, WithoutALobbyItLogsThePipeFailureAndEnds)
{
    ASSERT_NE(0u, StartUpdater());
    ASSERT_TRUE(WaitForExit(m_updater));
    EXPECT_NE(std::string::npos, LogText().find(AnsiToUtf8("初始化管道失败, flag = "))) << LogText();
}

// What an install stopped by force left beside the files it was replacing (a name, the install's
// mark and six letters or digits) goes when the updater starts, in its program folder and below it;
// everything else stays (the player's own files that merely look like the unmarked temporaries of
// earlier installs among them), and no link is followed. While another updater holds the folder
// (its install may be writing such files), nothing is removed.
TEST_F(UpdaterProgramTest, WhatAKilledInstallLeftGoesWhenItStartsUnlessAnotherUpdaterRuns)
{
    const std::vector<std::string> leftovers = {"Lobby.hall-new-Ab12Cd", "game/Parvio.hall-new-000000",
                                                "game/Sample/big.dat.hall-new-zZ9yY8"};
    const std::vector<std::string> kept = {"Lobby.hall-new-Ab12C",
                                           "notes.hall-new-Ab12C!",
                                           ".hall-new-Ab12Cd",
                                           "big.hall-new-Ab12Cd/x",
                                           "game/Sample/big.dat",
                                           "notes.new-draft1",
                                           "game/Sample/photo.jpg.new-Ab12Cd"};
    for (const std::string& name : leftovers)
        m_folder.WriteFile(name, "half written");
    for (const std::string& name : kept)
        m_folder.WriteFile(name, "kept");
    TempProgramFolder outside;
    outside.WriteFile("away.hall-new-Ab12Cd", "not ours");
    ASSERT_EQ(0, symlink(outside.Path().c_str(), (m_folder.Path() + "linked").c_str()));
    ASSERT_EQ(
        0,
        symlink((outside.Path() + "away.hall-new-Ab12Cd").c_str(), (m_folder.Path() + "link.hall-new-Ab12Cd").c_str()));

    {
        CInstallFolderLock running;
        ASSERT_TRUE(running.Hold(m_folder.Path()));
        ASSERT_NE(0u, StartUpdater());
        ASSERT_TRUE(WaitForExit(m_updater));
        for (const std::string& name : leftovers)
            EXPECT_TRUE(m_folder.Exists(name)) << name << " went while an updater held the folder";
    }
    ASSERT_NE(0u, StartUpdater());
    ASSERT_TRUE(WaitForExit(m_updater));
    for (const std::string& name : leftovers)
        EXPECT_FALSE(m_folder.Exists(name)) << name;
    for (const std::string& name : kept)
        EXPECT_EQ("kept", m_folder.ReadFile(name)) << name;
    EXPECT_TRUE(outside.Exists("away.hall-new-Ab12Cd")) << "a link was followed";
    EXPECT_TRUE(fs::is_symlink(m_folder.Path() + "link.hall-new-Ab12Cd"));
    EXPECT_NE(LogText().find("removed 3 files an install stopped by force left"), std::string::npos) << LogText();
}

// A lobby that went leaves its updater open (it goes on without the lobby); the next lobby's
// updater is not held back by it and answers that lobby.
TEST_F(UpdaterProgramTest, AnUpdaterLeftOpenByAnEarlierLobbyDoesNotHoldBackTheNext)
{
    ASSERT_TRUE(PipePortStart("Test.Lobby"));
    {
        CPipeTestEndpoint earlierLobby;
        ASSERT_TRUE(earlierLobby.Open(PIPE_MODE_SERVER));
        const uint32_t earlier = StartUpdater();
        ASSERT_NE(0u, earlier);
        ASSERT_TRUE(PumpUntil([&] { return earlierLobby.Count(WM_PIPE_HELLO) == 1; }));
        earlierLobby.CloseChannel();
        PumpFor(300);
        ASSERT_TRUE(IsProcessAlive(earlier)) << "it stays open without its lobby";

        CPipeTestEndpoint lobby;
        ASSERT_TRUE(lobby.Open(PIPE_MODE_SERVER));
        ASSERT_NE(0u, StartUpdater());
        EXPECT_TRUE(PumpUntil([&] { return lobby.Count(WM_PIPE_HELLO) == 1; })) << LogText();
        EXPECT_TRUE(lobby.Send(ToString(WriteValueMessage(MSG_CLOSE_UPDATER, 0))));
        EXPECT_TRUE(WaitForExit(m_updater));
        kill(static_cast<pid_t>(earlier), SIGKILL);
        WaitForExit(earlier);
    }
    PipePortShutdown();
}

TEST_F(UpdaterProgramTest, AnswersTasksWithTheirStatusAndClosesWhenAsked)
{
    ASSERT_TRUE(PipePortStart("Test.Lobby"));
    {
        CPipeTestEndpoint lobby;
        ASSERT_TRUE(lobby.Open(PIPE_MODE_SERVER));
        m_folder.WriteFile("game/Vava/a.txt", "alpha");
        Serve("Games/Vava", "Vava", {{"", "a.txt", "alpha"}});
        ASSERT_NE(0u, StartUpdater());
        ASSERT_TRUE(PumpUntil([&] { return lobby.Count(WM_PIPE_HELLO) == 1; }));
        EXPECT_EQ(m_updater, lobby.events.back().value) << "the hello comes from the updater";

        ASSERT_TRUE(lobby.Send(ToString(WriteAddUpdateServer(AddUpdateServerMessage{m_server.Url(""), 0, 0}))));
        for (const char* key : {"Vava", "Nono"}) {
            StartTaskMessage task;
            task.key = key;
            task.name = key;
            task.localPath = m_folder.Path() + "game/" + key + "/";
            task.netPath = std::string("Update/Games/") + key + "/";
            task.tempPath = m_folder.Path() + "tmp/" + key + "/";
            ASSERT_TRUE(lobby.Send(ToString(WriteStartTask(task))));
        }
        std::map<std::string, int32_t> statuses;
        ASSERT_TRUE(PumpUntil(
            [&] {
                statuses.clear();
                for (const std::string& body : lobby.Bodies()) {
                    TaskStatusMessage status;
                    if (ReadTaskStatus(body.data(), body.size(), &status))
                        statuses[status.key] = status.status;
                }
                return statuses.size() == 2;
            },
            30000));
        EXPECT_EQ(0, statuses["Vava"]) << "up to date";
        EXPECT_EQ(1, statuses["Nono"]) << "no list on the server";

        ASSERT_TRUE(lobby.Send(ToString(WriteValueMessage(MSG_CLOSE_UPDATER, 0))));
        EXPECT_TRUE(WaitForExit(m_updater));
    }
    PipePortShutdown();
}

// The lobby update: the fake lobby asks, exits; the updater installs, records the version and
// starts the lobby's program again, and only that program, also when the lobby has ended before
// the updater reads its request.
struct AfterExitCase {
    const char* name;
    bool spoofed;
    bool endsBeforeRead;
};

// A game's task that ends while the updater waits for the lobby to end (its 12820 came after the
// game's 12818) reports to the lobby as any game task does: it is not the lobby's own update.
TEST_F(UpdaterProgramTest, AGameTaskEndingWhileTheLobbyIsAwaitedReportsAsAGameTask)
{
    ASSERT_TRUE(PipePortStart("Test.Lobby"));
    {
        CPipeTestEndpoint lobby;
        ASSERT_TRUE(lobby.Open(PIPE_MODE_SERVER));
        // The game's one file comes slowly, so that its task ends after the lobby's request came.
        const std::string noise = NoiseBytes(20000, 7);
        const ModuleFile game{"", "a.txt", noise};
        m_server.AddFile("/Update/Games/Vava/Vava.xml.zip", ListZip("Vava", ListXml({game}, "", "2.0.1")));
        m_server.AddSlow("/Update/Games/Vava/a.txt.zip", game.OwnZip(), 2000, 100);
        Serve("Lobby", "Lobby", {{"", "lobby.bin", "new lobby"}});
        ASSERT_NE(0u, StartUpdater());
        ASSERT_TRUE(PumpUntil([&] { return lobby.Count(WM_PIPE_HELLO) == 1; }));
        ASSERT_TRUE(lobby.Send(ToString(WriteAddUpdateServer(AddUpdateServerMessage{m_server.Url(""), 0, 0}))));
        StartTaskMessage task;
        task.key = "Vava";
        task.name = "Vava";
        task.localPath = m_folder.Path() + "game/Vava/";
        task.netPath = "Update/Games/Vava/";
        task.tempPath = m_folder.Path() + "tmp/Vava/";
        ASSERT_TRUE(lobby.Send(ToString(WriteStartTask(task))));
        PumpFor(200);
        UpdateAfterExitMessage request;
        request.name = "L";
        request.key = "Lobby";
        request.localPath = m_folder.Path() + "inst/";
        request.netPath = "Update/Lobby/";
        request.tempPath = m_folder.Path() + "tmp/Lobby/";
        request.flags = 3;
        request.lobbyPath = "/bin/true";  // not the lobby's program: never started
        ASSERT_TRUE(lobby.Send(ToString(WriteUpdateAfterExit(request))));
        // This process stands for the lobby and keeps running.
        const auto statuses = [&] {
            std::vector<TaskStatusMessage> found;
            for (const std::string& body : lobby.Bodies()) {
                TaskStatusMessage status;
                if (ReadTaskStatus(body.data(), body.size(), &status))
                    found.push_back(status);
            }
            return found;
        };
        ASSERT_TRUE(PumpUntil([&] { return !statuses().empty(); })) << LogText();
        EXPECT_EQ(statuses()[0].key, "Vava");
        EXPECT_EQ(statuses()[0].status, 0);
        EXPECT_TRUE(fs::exists(m_folder.Path() + "game/Vava/a.txt"));
        EXPECT_FALSE(fs::exists(m_folder.Path() + "game/Vava/config/versions.dat")) << "as the lobby's update";
        EXPECT_FALSE(WaitForExit(m_updater, 500)) << "the updater waits for the lobby still";
    }
    PipePortShutdown();
}

// The display goes while a task downloads and the lobby's pipe is open: Qt ends the program with
// exit() with the dialog's loop still running. The pipe's and the task's threads stop before
// anything they use goes (the log, libcurl's transfer), every time.
TEST_F(UpdaterProgramTest, LosingTheDisplayDuringADownloadStopsItsThreadsFirstEveryTime)
{
    constexpr int kRounds = 6;
    const std::string noise = NoiseBytes(400000, 11);
    const ModuleFile game{"", "a.txt", noise};
    m_server.AddFile("/Update/Games/Vava/Vava.xml.zip", ListZip("Vava", ListXml({game}, "", "2.0.1")));
    m_server.AddSlow("/Update/Games/Vava/a.txt.zip", game.OwnZip(), 1000, 20);
    const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    ASSERT_TRUE(PipePortStart("Test.Lobby"));
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(m_folder.Path() + "log");
        fs::remove_all(m_folder.Path() + "tmp");
        PrivateXServer display;
        ASSERT_TRUE(display.Start());
        CPipeTestEndpoint lobby;
        ASSERT_TRUE(lobby.Open(PIPE_MODE_SERVER));
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DISPLAY", display.Display().c_str(), 1);
        const uint32_t updater = StartUpdater();
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
        ASSERT_NE(0u, updater);
        ASSERT_TRUE(PumpUntil([&] { return lobby.Count(WM_PIPE_HELLO) == 1; }));
        ASSERT_TRUE(lobby.Send(ToString(WriteAddUpdateServer(AddUpdateServerMessage{m_server.Url(""), 0, 0}))));
        StartTaskMessage task;
        task.key = "Vava";
        task.name = "Vava";
        task.localPath = m_folder.Path() + "game/Vava/";
        task.netPath = "Update/Games/Vava/";
        task.tempPath = m_folder.Path() + "tmp/Vava/";
        ASSERT_TRUE(lobby.Send(ToString(WriteStartTask(task))));
        const int asked = m_server.RequestCount("/Update/Games/Vava/a.txt.zip");
        ASSERT_TRUE(PumpUntil([&] { return m_server.RequestCount("/Update/Games/Vava/a.txt.zip") > asked; }))
            << LogText();
        PumpFor(100);  // the body is under way
        display.Kill();
        int status = 0;
        const bool ended = PumpUntil([&] { return waitpid(static_cast<pid_t>(updater), &status, WNOHANG) > 0; }, 30000);
        if (!ended)
            kill(static_cast<pid_t>(updater), SIGKILL);
        m_updater = 0;
        ASSERT_TRUE(ended) << "still running 30 s after its display went";
        // A fault or a sanitizer's report would show in the status or leave the line out.
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(LogText().find(AnsiToUtf8("显示连接已断开，更新程序退出")), std::string::npos) << LogText();
        if (HasFailure())
            break;
    }
    PipePortShutdown();
}

class AfterExitTest : public UpdaterProgramTest, public ::testing::WithParamInterface<AfterExitCase> {};

TEST_P(AfterExitTest, WaitsForTheLobbyInstallsRecordsAndRestartsOnlyTheLobby)
{
    const ModuleFile file{"", "lobby.bin", "new lobby bytes"};
    Serve("Lobby", "Lobby", {file});
    const std::string marker = m_folder.Path() + "marker.txt";
    const std::string spoofMarker = m_folder.Path() + "spoofed.txt";
    const std::string script = m_folder.WriteFile("other.sh", "#!/bin/sh\necho run > '" + spoofMarker + "'\n");
    chmod(script.c_str(), 0755);
    setenv("HALL_FAKE_LOBBY_MARKER", marker.c_str(), 1);
    setenv("HALL_FAKE_LOBBY_SERVER", m_server.Url("").c_str(), 1);
    setenv("HALL_FAKE_LOBBY_INSTALL", (m_folder.Path() + "inst/").c_str(), 1);
    setenv("HALL_FAKE_LOBBY_TEMP", (m_folder.Path() + "tmp/").c_str(), 1);
    if (GetParam().spoofed)
        setenv("HALL_FAKE_LOBBY_PATH", script.c_str(), 1);
    const std::string hold = m_folder.Path() + "hold";
    if (GetParam().endsBeforeRead)
        setenv("HALL_FAKE_LOBBY_HOLD", hold.c_str(), 1);
    m_folder.WriteFile("inst/lobby.bin", "old lobby bytes");

    m_lobby = StartChildProgram(FAKE_LOBBY, m_folder.Path());
    ASSERT_NE(0u, m_lobby);
    ASSERT_TRUE(PipeServed());
    ASSERT_NE(0u, StartUpdater());
    if (GetParam().endsBeforeRead) {
        // The updater is held still from its hello until the lobby has sent its request and ended.
        ASSERT_TRUE(PumpUntil([&] { return fs::exists(hold + ".hello"); }, kEventDeadlineMs));
        kill(static_cast<pid_t>(m_updater), SIGSTOP);
        m_folder.WriteFile("hold", "");
        const bool ended = PumpUntil([&] { return !IsProcessAlive(m_lobby); }, kEventDeadlineMs);
        kill(static_cast<pid_t>(m_updater), SIGCONT);
        ASSERT_TRUE(ended);
    }
    ASSERT_TRUE(WaitForExit(m_updater, 40000)) << LogText();
    EXPECT_FALSE(IsProcessAlive(m_lobby)) << "the lobby ended first";

    EXPECT_EQ(file.data, m_folder.ReadFile("inst/lobby.bin"));
    std::string version, checksum;
    CVersionIni(m_folder.Path() + "inst/config/versions.dat").ReadModule("Lobby", &version, &checksum);
    EXPECT_EQ("2.0.1", version);
    EXPECT_EQ(32u, checksum.size());
    if (GetParam().spoofed) {
        PumpFor(300);
        EXPECT_FALSE(fs::exists(spoofMarker)) << "a path that is not the lobby's program is never started";
        EXPECT_EQ("start\n", m_folder.ReadFile("marker.txt"));
        EXPECT_NE(std::string::npos, LogText().find("will not be started"));
    } else {
        ASSERT_TRUE(PumpUntil([&] { return m_folder.ReadFile("marker.txt") == "start\nstart\n"; }, kEventDeadlineMs))
            << "the lobby was started again";
    }
}

INSTANTIATE_TEST_SUITE_P(Lobby, AfterExitTest,
                         ::testing::Values(AfterExitCase{"OwnProgram", false, false},
                                           AfterExitCase{"SpoofedPath", true, false},
                                           AfterExitCase{"EndedBeforeItsRequestIsRead", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
