// The live-update controller with a stand-in updater: result codes, tasks, results, the pipe's
// reopening, the fetch of unlisted games and the lobby update request.
#include "lobby/liveupdate/LiveUpdateImpl.h"
#include "lobby/liveupdate/LiveUpdateSink.h"
#include "common/update/LobbyUpdateCheck.h"
#include "common/update/UpdateFailure.h"
#include "common/update/VersionIni.h"
#include "common/pipe/LobbyUpdaterMessage.h"

#include "foundation/util/FileUtil.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/HttpTestServer.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/WinTestApp.h"
#include "tools/testkit/ZipFixture.h"
#include "tests/support/faults/WriteFault.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Long enough for a second process started on a loaded machine.
constexpr int kWaitMs = kEventDeadlineMs;

std::string Record(const std::string& key, const std::string& version, const std::string& checksum,
                   const std::string& inner = "")
{
    return "<module key=\"" + key + "\" name=\"" + key +
        "名\" localpath=\"game\\\" netpath=\"Update/Games/\" "
        "temppath=\"Update\\Games\\\"><versions version=\"" +
        version + "\" checksum=\"" + checksum + "\"/>" + inner + "</module>";
}

std::string Required(const std::string& records)
{
    return "<reqmodules>" + records + "</reqmodules>";
}

const std::string kCommon = Record("Common", "2", "c2");

// Vava and Tata share Common; Big has four records; Done is installed; Solo stands alone.
const std::string kManifest = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<modules>" +
    Record("Vava", "1.0.3", "c13", Required(kCommon)) + Record("Tata", "5", "c5", Required(kCommon)) +
    Record("Big", "1", "b1", Required(Record("R1", "1", "r") + Record("R2", "1", "r") + Record("R3", "1", "r"))) +
    Record("Done", "7", "c7") + Record("Solo", "1", "s1") + "</modules>";

class RecordingSink : public ILiveUpdateSink {
public:
    void OnUpdateResult(const std::vector<ModuleUpdateResult>& list) override { results.push_back(list); }
    void OnLobbyUpdateError(int32_t error, const std::string& text) override
    {
        errors.push_back(std::to_string(error) + ":" + text);
    }
    void OnUpdaterReport(int32_t a, int32_t b, int32_t c, int32_t d) override { reports.push_back({a, b, c, d}); }
    void OnCloseLobby(int32_t value) override { closes.push_back(value); }

    std::vector<std::vector<ModuleUpdateResult>> results;
    std::vector<std::string> errors;
    std::vector<std::vector<int32_t>> reports;
    std::vector<int32_t> closes;
};

std::string Describe(const std::vector<ModuleUpdateResult>& list)
{
    std::string text;
    for (const ModuleUpdateResult& result : list)
        text += result.key + "=" + std::to_string(result.status) + " ";
    return text;
}

class LiveUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        setenv("HALL_FAKE_UPDATER_LOG", (m_folder.Path() + "updater.log").c_str(), 1);
        setenv("HALL_FAKE_UPDATER_ANSWERS", "", 1);
        ASSERT_EQ(0, symlink(FAKE_UPDATER, (m_folder.Path() + "Updater").c_str()));
        const std::string manifest = m_folder.Path() + "gameversioncombine.zip";
        ASSERT_TRUE(WriteZipFixture(manifest, {ZipFixtureEntry::File("versioncombine.xml", kManifest)}));
        CVersionIni("config\\versions.dat").WriteModule("Done", "7", "c7");
        m_live = static_cast<CLiveUpdate*>(CreateLiveUpdate());
        ASSERT_NE(nullptr, m_live);
        ASSERT_TRUE(m_live->OpenPipeServer());
        m_live->SetSink(&m_sink);
        ASSERT_TRUE(m_live->LoadManifest(manifest));
    }
    void TearDown() override
    {
        if (m_live) {
            m_live->ClosePipe();
            m_live->Release();
        }
        unsetenv("HALL_FAKE_UPDATER_LOG");
        unsetenv("HALL_FAKE_UPDATER_ANSWERS");
    }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(m_folder.ReadFile("updater.log"));
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    size_t CountLines(const std::string& prefix) const
    {
        size_t count = 0;
        for (const std::string& line : LogLines())
            count += line.rfind(prefix, 0) == 0;
        return count;
    }
    bool WaitForLines(const std::string& prefix, size_t count = 1)
    {
        return PumpUntil([&] { return CountLines(prefix) >= count; }, kWaitMs);
    }
    // The log lines from the last "hello" on.
    std::vector<std::string> SinceHello() const
    {
        std::vector<std::string> lines = LogLines();
        for (size_t i = lines.size(); i-- > 0;)
            if (lines[i] == "hello")
                return std::vector<std::string>(lines.begin() + static_cast<long>(i) + 1, lines.end());
        return {};
    }
    // The process id the stand-in logged in its n-th start line.
    pid_t UpdaterPid(size_t n = 0) const
    {
        size_t seen = 0;
        for (const std::string& line : LogLines())
            if (line.rfind("start|", 0) == 0 && seen++ == n)
                return static_cast<pid_t>(std::stol(line.substr(line.rfind('|') + 1)));
        return 0;
    }
    void Deliver(const std::vector<uint8_t>& record)
    {
        auto* body = new std::string(record.begin(), record.end());
        m_live->OnDispatch(WM_PIPE_MESSAGE, reinterpret_cast<WPARAM>(body), static_cast<LPARAM>(body->size()));
    }

    ScopedRuntimeFolder m_runtime;
    TempProgramFolder m_folder;
    RecordingSink m_sink;
    CLiveUpdate* m_live = nullptr;
};

TEST_F(LiveUpdateTest, ResultCodesBeforeAnyUpdaterRuns)
{
    EXPECT_EQ(LIVEUPDATE_BUSY, m_live->UpdateModule("", "Big", 0)) << "four records are more than three";
    EXPECT_EQ(LIVEUPDATE_UP_TO_DATE, m_live->UpdateModule("", "Done", 0));
    EXPECT_EQ(LIVEUPDATE_NO_INFO, m_live->UpdateModule("", "Unlisted", 0)) << "no server to ask";
    EXPECT_FALSE(m_folder.Exists("updater.log")) << "nothing started so far";

    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Done", 1)) << "force updates a current module";
    ASSERT_TRUE(WaitForLines("12818|"));
    EXPECT_EQ(1u, CountLines("start|")) << "the updater was started";
    EXPECT_EQ(1, m_live->GetPendingUpdateCount());
}

TEST_F(LiveUpdateTest, QueuedModulesGoOutAtTheHelloWithSharedRecordsOnce)
{
    setenv("HALL_FAKE_UPDATER_ANSWERS", "Vava=0,Common=1,Tata=0", 1);
    m_live->AddUpdateServer("http://one.example/", 1, 0);
    m_live->AddUpdateServer("10.0.0.2", 2, 5);
    m_live->SetIgnoreKeyCase(0);

    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("瓦瓦", "Vava", 0));
    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Tata", 0));
    ASSERT_TRUE(PumpUntil([&] { return m_sink.results.size() >= 2; }, kWaitMs));

    const std::string local = m_folder.Path() + "game\\";
    const std::vector<std::string> expected = {
        "12817|http://one.example/|1|0",
        "12817|10.0.0.2|2|5",
        "12824|0",
        "12818|0|Vava|Vava名|" + local + "Vava\\|Update/Games/Vava/|Update\\Games\\Vava\\",
        "12818|0|Common|Common名|" + local + "Common\\|Update/Games/Common/|Update\\Games\\Common\\",
        "12818|0|Tata|Tata名|" + local + "Tata\\|Update/Games/Tata/|Update\\Games\\Tata\\",
    };
    EXPECT_EQ(expected, SinceHello());
    EXPECT_EQ(1u, CountLines("start|")) << "one updater for both modules";

    // Common's failure reaches both modules that need it; each is reported once, when complete.
    ASSERT_EQ(2u, m_sink.results.size());
    EXPECT_EQ("Vava=0 Common=1 ", Describe(m_sink.results[0]));
    EXPECT_EQ("Tata=0 Common=1 ", Describe(m_sink.results[1]));
    EXPECT_EQ("done", m_sink.results[0][0].statusText);
    EXPECT_EQ(0, m_live->GetPendingUpdateCount());

    std::string version, checksum;
    m_live->GetInstalledVersion("Vava", &version, &checksum);
    EXPECT_EQ("1.0.3/c13", version + "/" + checksum) << "success is recorded";
    m_live->GetInstalledVersion("Tata", &version, &checksum);
    EXPECT_EQ("5/c5", version + "/" + checksum);
    m_live->GetInstalledVersion("Common", &version, &checksum);
    EXPECT_EQ("/", version + "/" + checksum) << "a failure is not";
}

// An update whose version cannot be recorded is no success: the next check would find the game
// outdated again. The player hears why; the file keeps what it held.
TEST_F(LiveUpdateTest, AnInstalledVersionThatCannotBeRecordedFailsTheUpdate)
{
    setenv("HALL_FAKE_UPDATER_ANSWERS", "Solo=0", 1);
    const std::string before = m_folder.ReadFile("config/versions.dat");
    ScopedWriteFault full("versions.dat");
    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Solo", 0));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.results.empty(); }, kWaitMs));
    ASSERT_EQ(1u, m_sink.results[0].size());
    EXPECT_EQ(1, m_sink.results[0][0].status);
    EXPECT_EQ(UpdateFailureCause::kNoSpace, UpdateFailureCauseOf(m_sink.results[0][0].statusText))
        << m_sink.results[0][0].statusText;
    EXPECT_GT(full.Refused(), 0);
    EXPECT_EQ(before, m_folder.ReadFile("config/versions.dat"));
}

// A lobby started before the manifest changed decides on the manifest there now: two lobbies of one
// folder wrote their own manifest's version back and forth, each one "updating" the game again.
TEST_F(LiveUpdateTest, AManifestReplacedSinceTheStartIsTheOneDecidedOn)
{
    const std::string manifest = m_folder.Path() + "gameversioncombine.zip";
    const std::string replacement = m_folder.Path() + "next.zip";
    const std::string text = "<modules>" + Record("Solo", "2", "s2") + "</modules>";
    ASSERT_TRUE(WriteZipFixture(replacement, {ZipFixtureEntry::File("versioncombine.xml", text)}));
    ASSERT_EQ(0, rename(replacement.c_str(), manifest.c_str()));
    CVersionIni("config\\versions.dat").WriteModule("Solo", "2", "s2");  // as the other lobby's update left it
    EXPECT_EQ(LIVEUPDATE_UP_TO_DATE, m_live->UpdateModule("", "Solo", 0));
    EXPECT_EQ(LIVEUPDATE_NO_INFO, m_live->UpdateModule("", "Vava", 0)) << "no longer listed, and no server";
    EXPECT_FALSE(m_folder.Exists("updater.log")) << "nothing to update, no updater";
}

TEST_F(LiveUpdateTest, WhileTheUpdaterWorksKeysInProgressJoinAndNewOnesAreBusy)
{
    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Vava", 0));
    ASSERT_TRUE(WaitForLines("12818|", 2));
    EXPECT_EQ(2, m_live->GetPendingUpdateCount());

    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Vava", 0));
    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Common", 0)) << "covered as a required record";
    EXPECT_EQ(LIVEUPDATE_UP_TO_DATE, m_live->UpdateModule("", "Done", 0));
    EXPECT_EQ(LIVEUPDATE_BUSY, m_live->UpdateModule("", "Solo", 0)) << "the updater is connected";
    EXPECT_EQ(LIVEUPDATE_BUSY, m_live->UpdateModule("", "Tata", 0)) << "2 + 2 records are more than three";
    PumpFor(200);
    EXPECT_EQ(2u, CountLines("12818|")) << "nothing was queued twice";
    EXPECT_EQ(1u, CountLines("start|"));
}

TEST_F(LiveUpdateTest, ABrokenPipeIsServedAgainForTheNextUpdater)
{
    setenv("HALL_FAKE_UPDATER_ANSWERS", "Common=0", 1);
    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Vava", 0));
    ASSERT_TRUE(WaitForLines("12818|", 2));
    ASSERT_TRUE(PumpUntil([&] { return m_live->GetPendingUpdateCount() == 1; }, kWaitMs)) << "Common's answer";
    ASSERT_EQ(0, kill(UpdaterPid(0), SIGKILL));
    // The module of the lost updater is reported once the close is handled: what it did not
    // report was interrupted, and is not recorded as installed.
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.results.empty(); }, kWaitMs));
    ASSERT_EQ(1u, m_sink.results.size());
    EXPECT_EQ("Vava=4 Common=0 ", Describe(m_sink.results[0]));
    EXPECT_EQ(kUpdateInterrupted, m_sink.results[0][0].status);
    EXPECT_EQ(0, m_live->GetPendingUpdateCount());
    std::string version, checksum;
    m_live->GetInstalledVersion("Vava", &version, &checksum);
    EXPECT_EQ("", version);

    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Solo", 0));
    ASSERT_TRUE(WaitForLines("12818|0|Solo|"));
    EXPECT_EQ(2u, CountLines("start|"));
    EXPECT_EQ(2u, CountLines("hello"));
    // Reports of the old link that came late must not close the new one.
    PumpFor(400);
    EXPECT_EQ(0u, CountLines("closed"));
    EXPECT_EQ(1, m_live->GetPendingUpdateCount());
}

TEST_F(LiveUpdateTest, CloseUpdaterDropsTheModulesAndEndsTheUpdater)
{
    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Vava", 0));
    ASSERT_TRUE(WaitForLines("12818|", 2));
    m_live->CloseUpdater(7);
    EXPECT_EQ(0, m_live->GetPendingUpdateCount());
    ASSERT_TRUE(WaitForLines("12822|7"));
    EXPECT_TRUE(m_sink.results.empty());
    // The updater ends: nothing of it stays (it stayed a zombie for the lobby's whole run).
    const std::string stat = "/proc/" + std::to_string(UpdaterPid(0)) + "/stat";
    EXPECT_TRUE(PumpUntil([&] { return !std::filesystem::exists(stat); }, 10000)) << "the updater stays a zombie";
}

TEST_F(LiveUpdateTest, AnUnlistedGameIsFetchedFromTheFirstServerOnly)
{
    HttpTestServer first;
    HttpTestServer second;
    const std::string description = Record("Zeta", "1", "z1");
    first.AddFile("/Update/Games/Zeta/quarnversion.check", description);
    second.AddFile("/Update/Games/Zeta/quarnversion.check", description);
    second.AddFile("/Update/Games/Ymir/quarnversion.check", Record("Ymir", "1", "y1"));
    // Host names come before addresses, so the first server is the one named "localhost".
    m_live->AddUpdateServer(second.Url("/"), 1, 0);
    m_live->AddUpdateServer("http://localhost:" + std::to_string(first.Port()), 1, 0);

    EXPECT_EQ(LIVEUPDATE_NO_INFO, m_live->UpdateModule("", "Ymir", 0)) << "the first server lacks it";
    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Zeta", 0));
    EXPECT_EQ(1, first.RequestCount("/Update/Games/Ymir/quarnversion.check"));
    EXPECT_EQ(1, first.RequestCount("/Update/Games/Zeta/quarnversion.check"));
    EXPECT_TRUE(second.Requests().empty());
    ASSERT_TRUE(WaitForLines("12818|0|Zeta|"));
}

TEST_F(LiveUpdateTest, UpdaterRecordsReachTheSink)
{
    Deliver(WriteUpdaterReport(UpdaterReportMessage{{1, 2, 3, 4}}));
    Deliver(WriteValueMessage(MSG_CLOSE_LOBBY, 9));
    Deliver(WriteLobbyUpdateResult(LobbyUpdateResultMessage{5, "更新失败"}));
    Deliver(WriteTaskStatus(TaskStatusMessage{"Nobody", "", 0, ""}));  // no module covers it
    std::vector<uint8_t> cut = WriteUpdaterReport(UpdaterReportMessage{{7, 7, 7, 7}});
    cut.resize(cut.size() - 1);
    Deliver(cut);  // shorter than its layout
    Deliver(WriteValueMessage(12999, 1));  // not ours

    EXPECT_EQ((std::vector<std::vector<int32_t>>{{1, 2, 3, 4}}), m_sink.reports);
    EXPECT_EQ(std::vector<int32_t>{9}, m_sink.closes);
    EXPECT_EQ(std::vector<std::string>{"5:更新失败"}, m_sink.errors);
    EXPECT_TRUE(m_sink.results.empty());
}

TEST_F(LiveUpdateTest, LobbyPackageReadyAndGameInstalled)
{
    EXPECT_FALSE(m_live->IsLobbyPackageReady());
    m_folder.WriteFile("Update/Config.ini", "[Update]\nVERSION=0\n");
    EXPECT_FALSE(m_live->IsLobbyPackageReady());
    m_folder.WriteFile("Update/Config.ini", "[Update]\nVERSION=3\n");
    EXPECT_TRUE(m_live->IsLobbyPackageReady());

    m_folder.WriteFile("game/Vava/Vava", "");
    EXPECT_TRUE(m_live->IsGameInstalled("Vava"));
    EXPECT_FALSE(m_live->IsGameInstalled("Tata"));
    EXPECT_FALSE(m_live->IsGameInstalled("../game/Vava/Vava"));
    EXPECT_FALSE(m_live->IsUpdaterRunning());
}

// ---- the lobby update ----

class LobbyUpdateTest : public LiveUpdateTest {
protected:
    void SetUp() override
    {
        LiveUpdateTest::SetUp();
        // The updater's files: the program (a real copy, as it would be installed) and its UI.
        fs::remove(m_folder.Path() + "Updater");
        fs::copy_file(FAKE_UPDATER, m_folder.Path() + "Updater");
        m_folder.WriteFile("XAR/NewUpdate/layout/DoUpdate.lua", "-- ui");
        m_folder.WriteFile("Update.xml",
                           "<UpdateFiles><File Name=\"Updater\"/><Directory Name=\"XAR\\NewUpdate\"/>"
                           "<Other Name=\"Update.xml\"/></UpdateFiles>");
        m_live->AddUpdateServer("http://one.example/", 1, 0);
    }
    std::string OwnProgram() const { return fs::read_symlink("/proc/self/exe").string(); }
};

TEST_F(LobbyUpdateTest, AFreshPrivateCopyOfTheUpdaterGetsTheRequestAndTheLobbyCloses)
{
    m_folder.WriteFile("config/versions.dat", "[CHECKSUM]\nLobby=c1\n[VERSIONS]\nLobby=1.0.0.1\n");
    m_live->UpdateLobbyDefault(0, "1.0.0.2", 3, 0);
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.closes.empty(); }, kWaitMs));
    EXPECT_EQ(std::vector<int32_t>{0}, m_sink.closes);
    // The hand-over is on record with the lobby installed as it goes: the next start does not hand
    // that lobby over for this version again.
    LobbyHandOver handOver;
    ASSERT_TRUE(ReadLobbyHandOver(m_folder.Path(), &handOver));
    EXPECT_EQ("1.0.0.2", handOver.asked);
    EXPECT_EQ("1.0.0.1", handOver.version);
    EXPECT_EQ("c1", handOver.checksum);

    const std::vector<std::string> expected = {
        "12817|http://one.example/|1|0",
        "12824|0",
        "12820|0|游戏大厅更新包|Lobby||Update/Lobby/|Update\\Lobby\\|0|3|0|1.0.0.2|" + OwnProgram(),
    };
    ASSERT_TRUE(WaitForLines("12820|"));
    EXPECT_EQ(expected, SinceHello());

    // The copy ran from a new folder of its own, from the program folder as working folder.
    const std::string start = LogLines().front();
    EXPECT_EQ(0u, start.find("start|" + m_folder.Path().substr(0, m_folder.Path().size() - 1) + "|"));
    const std::string program = start.substr(start.find('|', 6) + 1, start.rfind('|') - start.find('|', 6) - 1);
    const std::string copy = fs::path(program).parent_path().string();
    EXPECT_EQ(0u, copy.find(GetTempFolder() + "hall-update-")) << copy;
    struct stat st {};
    ASSERT_EQ(0, stat(copy.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    EXPECT_TRUE(fs::exists(copy + "/XAR/NewUpdate/layout/DoUpdate.lua"));
    EXPECT_FALSE(fs::exists(copy + "/Update.xml")) << "only File and Directory are packed";
    EXPECT_FALSE(m_folder.Exists("Update.zip")) << "the archive only carried the files to the copy";
    fs::remove_all(copy);

    // A second request only raises the updater's window.
    m_live->UpdateLobby(0, "1.0.0.3", m_folder.Path(), "http://net/", "Update\\Lobby\\", 3, 0);
    ASSERT_TRUE(WaitForLines("12823|"));
    EXPECT_EQ("12823|0|-1|-1|-1|-1|67", SinceHello().back());
    EXPECT_EQ(1u, CountLines("12820|"));
    EXPECT_EQ(1u, CountLines("start|"));
}

TEST_F(LobbyUpdateTest, AConnectedUpdaterGetsTheRequestAtOnceWithTheGivenPaths)
{
    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Solo", 0));
    ASSERT_TRUE(WaitForLines("12818|"));
    fs::remove(m_folder.Path() + "Update.zip");

    m_live->UpdateLobby(1, "2.0", "/opt/lobby/", "http://net/Lobby/", "tmp\\Lobby\\", 2, 1);
    ASSERT_TRUE(WaitForLines("12820|"));
    EXPECT_EQ("12820|0|游戏大厅更新包|Lobby|/opt/lobby/|http://net/Lobby/|tmp\\Lobby\\|1|2|1|2.0|" + OwnProgram(),
              SinceHello().back());
    EXPECT_EQ(1u, CountLines("start|")) << "nothing packed or started";
    EXPECT_FALSE(m_folder.Exists("Update.zip"));
}

TEST_F(LobbyUpdateTest, ASuccessfulResultWithAReadyPackageAsksForItsInstallAndClosesThePipe)
{
    EXPECT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Solo", 0));
    ASSERT_TRUE(WaitForLines("12818|"));
    m_live->UpdateLobby(0, "3.1", "", "http://net/", "Update\\Lobby\\", 3, 1);
    ASSERT_TRUE(WaitForLines("12820|"));
    m_folder.WriteFile("Update/Config.ini", "[Update]\nVERSION=1\n");

    Deliver(WriteLobbyUpdateResult(LobbyUpdateResultMessage{0, ""}));
    ASSERT_TRUE(WaitForLines("closed")) << "the lobby closed its end";
    const std::vector<std::string> lines = SinceHello();
    // The server, the key case, the task, the first request, then the one for the package.
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("12820|0|游戏大厅更新包|Lobby||Update/Lobby/|Update\\Lobby\\|1|2|0|3.1|" + OwnProgram(), lines[4])
        << "install only, with the default paths";
    EXPECT_EQ("closed", lines[5]);
    EXPECT_TRUE(m_sink.errors.empty());

    // After the result a new request is a new one, not a raise of the window.
    m_live->UpdateLobby(0, "3.2", "", "http://net/", "Update\\Lobby\\", 3, 1);
    EXPECT_EQ(0u, CountLines("12823|"));
}

TEST_F(LobbyUpdateTest, WithoutTheUpdatersFilesNothingIsStarted)
{
    fs::remove(m_folder.Path() + "Update.xml");
    m_live->UpdateLobbyDefault(0, "1.0.0.2", 3, 0);
    PumpFor(200);
    EXPECT_FALSE(m_folder.Exists("updater.log")) << "an empty archive holds no updater to start";
    EXPECT_TRUE(m_sink.closes.empty());
}

}  // namespace
