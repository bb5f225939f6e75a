// The live update end to end: the lobby's controller, the real Updater program installed as the
// lobby packs it, and nginx on loopback serving the update files.
#include "common/update/InstallLeftovers.h"
#include "common/update/UpdateFailure.h"
#include "lobby/liveupdate/LiveUpdateImpl.h"
#include "platform/ipc/ChildProcess.h"
#include "tests/support/FileFault.h"
#include "tools/testkit/NginxServer.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/WinTestApp.h"
#include "tools/testkit/ZipFixture.h"
#include "tools/testkit/UpdateFixture.h"
#include "tests/updater/app/UpdateResultSink.h"
#include "tools/testkit/UpdaterFiles.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// An upper limit in milliseconds, 40 seconds; the waits end as soon as their condition holds.
constexpr int kWaitMs = 40000;

class LiveUpdateEndToEndTest : public ::testing::Test {
protected:
    // The order matters: the server must be running before its address is handed over, and the
    // updater's files must be in place before a test asks for an update. The sink is set here too,
    // so no result can arrive without a receiver.
    void SetUp() override
    {
        EnsureWinApp();
        ASSERT_TRUE(m_nginx.IsRunning()) << m_nginx.ErrorLog();
        InstallUpdater();
        m_live = static_cast<CLiveUpdate*>(CreateLiveUpdate());
        ASSERT_TRUE(m_live->OpenPipeServer());
        m_live->SetSink(&m_sink);
        m_live->AddUpdateServer(m_nginx.Url(), 0, 0);
    }
    void TearDown() override
    {
        // Null when SetUp stopped at the server check, since TearDown runs even after a fatal
        // failure there.
        if (m_live) {
            // The updater is told to close while the pipe is still open, and pumping for 200 ms
            // gives that request time to get through before the pipe goes.
            m_live->CloseUpdater(0);
            PumpFor(200);
            m_live->ClosePipe();
            m_live->Release();
        }
    }
    void InstallUpdater() { InstallUpdaterFiles(HALL_PROGRAM_FOLDER, m_folder.Path()); }
    // Publishes the module: its list, its files' zips and its description for the lobby.
    std::string Publish(const std::string& key, const std::vector<ModuleFile>& files, const std::string& version,
                        const std::string& tamperedFile = "")
    {
        const std::string net = "Update/Games/" + key + "/";
        const std::string xml = ListXml(files, "", version);
        m_nginx.Put(net + key + ".xml.zip", ListZip(key, xml));
        for (const ModuleFile& file : files) {
            std::string zip = file.OwnZip();
            // The list above was built from the intact file, so flipping bits in one middle byte
            // leaves a zip of the same length that no longer matches what the list says.
            if (file.name == tamperedFile)
                zip[zip.size() / 2] ^= 0x55;
            m_nginx.Put(net + file.name + ".zip", zip);
        }
        // Taken over the unpacked list, and returned so that a test can compare it with the
        // checksum recorded after the install.
        const std::string checksum = BytesMd5(xml);
        // The paths are the parent folders shared by the games; the key is added to them, so Vava
        // ends up in game/Vava/ and is fetched from Update/Games/Vava/.
        m_nginx.Put(net + "quarnversion.check",
                    "<module key=\"" + key + "\" name=\"" + key +
                        "\" localpath=\"game\\\" netpath=\"Update/Games/\" "
                        "temppath=\"Update\\Games\\\"><versions version=\"" +
                        version + "\" checksum=\"" + checksum + "\"/></module>");
        return checksum;
    }
    bool WaitForResults(size_t count)
    {
        // Counts deliveries to the sink, not modules: each element of results is itself a list
        // with one entry per module.
        return PumpUntil([&] { return m_sink.results.size() >= count; }, kWaitMs);
    }
    // Whether the updater's log (its files under the program folder's "log") comes to hold the text.
    bool UpdaterLogged(const std::string& text)
    {
        return PumpUntil([&] { return UpdaterLog().find(text) != std::string::npos; }, kWaitMs);
    }
    std::string UpdaterLog() const
    {
        // All matching files are read afresh on each call. While the log folder does not exist
        // yet, the iterator reports an error and the text stays empty, so UpdaterLogged simply
        // keeps polling.
        std::string all;
        std::error_code error;
        for (fs::recursive_directory_iterator item(m_folder.Path() + "log", error), end; !error && item != end;
             item.increment(error))
            if (item->is_regular_file() && item->path().filename().string().rfind("Update_", 0) == 0)
                all += m_folder.ReadFile(fs::relative(item->path(), m_folder.Path()).string());
        return all;
    }

    ScopedRuntimeFolder m_runtime;
    TempProgramFolder m_folder;
    // Its initializer uses m_folder, which therefore has to be declared above it.
    NginxServer m_nginx{m_folder.Path() + "nginx/"};
    UpdateResultSink m_sink;
    CLiveUpdate* m_live = nullptr;
};

TEST_F(LiveUpdateEndToEndTest, AnOutdatedGameIsUpdatedRecordedAndThenCurrent)
{
    const std::vector<ModuleFile> files = {{"", "Vava", "game program v2"}, {"", "rules.txt", "new rules"}};
    const std::string checksum = Publish("Vava", files, "2.0");
    // Only the program exists, in its old contents, while rules.txt is missing. The update thus
    // has one file to replace and one to add, which makes the 2 files in the log line.
    m_folder.WriteFile("game/Vava/Vava", "game program v1");

    ASSERT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Vava", 0));
    ASSERT_TRUE(WaitForResults(1));
    ASSERT_EQ(1u, m_sink.results[0].size());
    EXPECT_EQ(0, m_sink.results[0][0].status);
    EXPECT_EQ("game program v2", m_folder.ReadFile("game/Vava/Vava"));
    EXPECT_EQ("new rules", m_folder.ReadFile("game/Vava/rules.txt"));
    std::string version, installed;
    m_live->GetInstalledVersion("Vava", &version, &installed);
    EXPECT_EQ("2.0", version);
    EXPECT_EQ(checksum, installed);
    EXPECT_EQ(LIVEUPDATE_UP_TO_DATE, m_live->UpdateModule("", "Vava", 0)) << "a second check finds nothing to do";
    // The updater is a separate process that writes its own log, so the line is waited for rather
    // than read once.
    EXPECT_TRUE(UpdaterLogged("installed Vava version 2.0: 2 files into ")) << UpdaterLog();
}

TEST_F(LiveUpdateEndToEndTest, ATamperedPackageIsRefusedAndTheInstalledFilesStay)
{
    // Only the zip of Tata is damaged; b.txt is served intact. One bad file is enough to stop the
    // whole update, and the log line below reports 0 files installed.
    Publish("Tata", {{"", "Tata", "tampered program"}, {"", "b.txt", "bbb"}}, "3.0", "Tata");
    m_folder.WriteFile("game/Tata/Tata", "program v1");

    ASSERT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Tata", 0));
    ASSERT_TRUE(WaitForResults(1));
    ASSERT_EQ(1u, m_sink.results[0].size());
    // Status 1 marks a failed update, where a successful one delivers 0.
    EXPECT_EQ(1, m_sink.results[0][0].status);
    EXPECT_NE(m_sink.results[0][0].statusText.find("Tata.zip: 下载的文件与列表不符"), std::string::npos)
        << "the result says what failed";
    EXPECT_EQ("program v1", m_folder.ReadFile("game/Tata/Tata"));
    std::string version, checksum;
    m_live->GetInstalledVersion("Tata", &version, &checksum);
    EXPECT_EQ("", version) << "a failed update is not recorded";
    EXPECT_TRUE(UpdaterLogged("the update of Tata (version 3.0) failed after 0 files installed: " +
                              m_sink.results[0][0].statusText))
        << UpdaterLog();
}

// A local file the updater cannot write fails the update with what failed: no space, or no right to
// write; the network is not blamed and no other server is tried. The installed files stay whole,
// nothing is recorded and no temporary stays.
struct LocalFault {
    const char* name;
    const char* fault;
    const char* path;  // the text of the paths it strikes: the fetched zip, or the file being installed
    UpdateFailureCause cause;
};

// Named in test names by its name alone.
void PrintTo(const LocalFault& fault, std::ostream* out)
{
    *out << fault.name;
}

// Takes over the whole fixture, so each fault runs against a fresh server, program folder and
// updater.
class LocalFaultEndToEndTest : public LiveUpdateEndToEndTest, public ::testing::WithParamInterface<LocalFault> {};

TEST_P(LocalFaultEndToEndTest, AFileThatCannotBeWrittenFailsTheUpdateWithItsCause)
{
    const LocalFault& fault = GetParam();
    Publish("Vava", {{"", "Vava", "game program v2"}}, "2.0");
    m_folder.WriteFile("game/Vava/Vava", "game program v1");
    FileFault injected;
    injected.fault = fault.fault;
    injected.path = fault.path;
    {
        // The fault is in force just for the call that sets the update going and is lifted before
        // the wait, so it does not remain set for this process's later work.
        ScopedFileFault preloaded(injected);
        ASSERT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Vava", 0));
    }
    ASSERT_TRUE(WaitForResults(1));
    ASSERT_EQ(1u, m_sink.results[0].size());
    const ModuleUpdateResult& result = m_sink.results[0][0];
    EXPECT_EQ(1, result.status);
    // The cause is worked out from the status text alone, so the wording the updater sends must
    // stay recognisable to UpdateFailureCauseOf.
    EXPECT_EQ(fault.cause, UpdateFailureCauseOf(result.statusText)) << result.statusText;
    EXPECT_EQ(result.statusText.find("更新服务器连接出错"), std::string::npos) << "the server is not blamed";
    EXPECT_EQ("game program v1", m_folder.ReadFile("game/Vava/Vava"));
    std::string version, checksum;
    m_live->GetInstalledVersion("Vava", &version, &checksum);
    EXPECT_EQ("", version) << "a failed update is not recorded";
    // Searches for the mark anywhere in the name, because a temporary is called after its file,
    // then the mark, then further characters.
    for (const auto& item : fs::directory_iterator(m_folder.Path() + "game/Vava"))
        EXPECT_EQ(item.path().filename().string().find(kTemporaryMark), std::string::npos) << item.path();
    EXPECT_TRUE(UpdaterLogged("the update of Vava (version 2.0) failed after 0 files installed: " + result.statusText))
        << "the log says what failed and why\n"
        << UpdaterLog();
}

// The path text picks the stage. "Vava.zip" strikes while the package is fetched; "Vava.hall-new-"
// lets the fetch succeed and strikes the temporary written beside the installed file. A full disk
// and a full quota share one cause, as do a missing right and a read-only file system. The names
// contain letters only, as GoogleTest needs for test names.
INSTANTIATE_TEST_SUITE_P(
    Faults, LocalFaultEndToEndTest,
    ::testing::Values(LocalFault{"DiskFullFetching", "ENOSPC", "Vava.zip", UpdateFailureCause::kNoSpace},
                      LocalFault{"DiskFullInstalling", "ENOSPC", "Vava.hall-new-", UpdateFailureCause::kNoSpace},
                      LocalFault{"QuotaFullInstalling", "EDQUOT", "Vava.hall-new-", UpdateFailureCause::kNoSpace},
                      LocalFault{"NoRightInstalling", "EACCES", "Vava.hall-new-", UpdateFailureCause::kNoPermission},
                      LocalFault{"ReadOnlyInstalling", "EROFS", "Vava.hall-new-", UpdateFailureCause::kNoPermission}),
    [](const ::testing::TestParamInfo<LocalFault>& info) { return std::string(info.param.name); });

}  // namespace
