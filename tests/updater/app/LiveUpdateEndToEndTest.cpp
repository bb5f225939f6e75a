// The live update end to end: the lobby's controller, the real Updater program installed as the
// lobby packs it, and nginx on loopback serving the update files.
#include "lobby/liveupdate/LiveUpdateImpl.h"
#include "lobby/liveupdate/LiveUpdateSink.h"
#include "platform/ipc/ChildProcess.h"
#include "tests/support/ScopedRuntimeFolder.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WinTestApp.h"
#include "tests/support/ZipFixture.h"
#include "tests/updater/UpdateFixture.h"

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 40000;

// nginx serving a folder on a loopback port of its own, in the foreground, for one test.
class NginxServer {
public:
    explicit NginxServer(const std::string& folder) : m_folder(folder)
    {
        fs::create_directories(m_folder + "www");
        for (int attempt = 0; attempt < 5 && !m_pid; ++attempt)
            Start();
    }
    ~NginxServer()
    {
        if (m_pid) {
            kill(static_cast<pid_t>(m_pid), SIGTERM);
            for (int i = 0; i < 500 && IsProcessAlive(m_pid); ++i)
                usleep(10000);
        }
    }
    bool IsRunning() const { return m_pid != 0; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    void Put(const std::string& path, const std::string& bytes)
    {
        const fs::path file = fs::path(m_folder + "www") / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

private:
    static uint16_t FreePort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }
    bool Answers() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_port);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        close(fd);
        return ok;
    }
    void Start()
    {
        m_port = FreePort();
        const std::string& f = m_folder;
        std::ofstream(f + "nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << f << "nginx.pid;\n"
            << "error_log " << f << "error.log;\nevents { worker_connections 64; }\n"
            << "http {\n  access_log off;\n  client_body_temp_path " << f << "tmp_body;\n"
            << "  proxy_temp_path " << f << "tmp_proxy;\n  fastcgi_temp_path " << f << "tmp_fcgi;\n"
            << "  uwsgi_temp_path " << f << "tmp_uwsgi;\n  scgi_temp_path " << f << "tmp_scgi;\n"
            << "  default_type application/octet-stream;\n"
            << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    root " << f << "www;\n  }\n}\n";
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/usr/sbin/nginx", "nginx", "-p", f.c_str(), "-c", (f + "nginx.conf").c_str(), "-e",
                  (f + "error.log").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0)
            return;
        for (int i = 0; i < 500; ++i) {
            if (Answers()) {
                m_pid = static_cast<uint32_t>(pid);
                return;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;  // the port was taken meanwhile: another try
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    std::string m_folder;
    uint16_t m_port = 0;
    uint32_t m_pid = 0;
};

class RecordingSink : public ILiveUpdateSink {
public:
    void OnUpdateResult(const std::vector<ModuleUpdateResult>& list) override { results.push_back(list); }
    void OnLobbyUpdateError(int32_t, const std::string&) override {}
    void OnUpdaterReport(int32_t, int32_t, int32_t, int32_t) override {}
    void OnCloseLobby(int32_t) override {}
    std::vector<std::vector<ModuleUpdateResult>> results;
};

class LiveUpdateEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        ASSERT_TRUE(m_nginx.IsRunning()) << m_folder.ReadFile("nginx/error.log");
        InstallUpdater();
        m_live = static_cast<CLiveUpdate*>(CreateLiveUpdate());
        ASSERT_TRUE(m_live->OpenPipeServer());
        m_live->SetSink(&m_sink);
        m_live->AddUpdateServer(m_nginx.Url(), 0, 0);
    }
    void TearDown() override
    {
        if (m_live) {
            m_live->CloseUpdater(0);
            PumpFor(200);
            m_live->ClosePipe();
            m_live->Release();
        }
    }
    // The updater's files as the program folder's Update.xml lists them.
    void InstallUpdater()
    {
        std::stringstream text;
        text << std::ifstream(std::string(HALL_PROGRAM_FOLDER) + "Update.xml").rdbuf();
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
    }
    // Publishes the module: its list, its files' zips and its description for the lobby.
    std::string Publish(const std::string& key, const std::vector<ModuleFile>& files, const std::string& version,
                        const std::string& tamperedFile = "")
    {
        const std::string net = "Update/Games/" + key + "/";
        const std::string xml = ListXml(files, "", version);
        m_nginx.Put(net + key + ".xml.zip", ListZip(key, xml));
        for (const ModuleFile& file : files) {
            std::string zip = file.OwnZip();
            if (file.name == tamperedFile)
                zip[zip.size() / 2] ^= 0x55;
            m_nginx.Put(net + file.name + ".zip", zip);
        }
        const std::string checksum = BytesMd5(xml);
        m_nginx.Put(net + "quarnversion.check",
                    "<module key=\"" + key + "\" name=\"" + key + "\" localpath=\"game\\\" netpath=\"Update/Games/\" "
                    "temppath=\"Update\\Games\\\"><versions version=\"" + version + "\" checksum=\"" + checksum +
                    "\"/></module>");
        return checksum;
    }
    bool WaitForResults(size_t count)
    {
        return PumpUntil([&] { return m_sink.results.size() >= count; }, kWaitMs);
    }

    ScopedRuntimeFolder m_runtime;
    TempProgramFolder m_folder;
    NginxServer m_nginx{m_folder.Path() + "nginx/"};
    RecordingSink m_sink;
    CLiveUpdate* m_live = nullptr;
};

TEST_F(LiveUpdateEndToEndTest, AnOutdatedGameIsUpdatedRecordedAndThenCurrent)
{
    const std::vector<ModuleFile> files = {{"", "Vava", "game program v2"}, {"", "rules.txt", "new rules"}};
    const std::string checksum = Publish("Vava", files, "2.0");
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
}

TEST_F(LiveUpdateEndToEndTest, ATamperedPackageIsRefusedAndTheInstalledFilesStay)
{
    Publish("Tata", {{"", "Tata", "tampered program"}, {"", "b.txt", "bbb"}}, "3.0", "Tata");
    m_folder.WriteFile("game/Tata/Tata", "program v1");

    ASSERT_EQ(LIVEUPDATE_QUEUED, m_live->UpdateModule("", "Tata", 0));
    ASSERT_TRUE(WaitForResults(1));
    ASSERT_EQ(1u, m_sink.results[0].size());
    EXPECT_EQ(1, m_sink.results[0][0].status);
    EXPECT_EQ("program v1", m_folder.ReadFile("game/Tata/Tata"));
    std::string version, checksum;
    m_live->GetInstalledVersion("Tata", &version, &checksum);
    EXPECT_EQ("", version) << "a failed update is not recorded";
}

}  // namespace

namespace {

// The lobby asks for its own update and exits; the updater, run from its private copy, installs
// the lobby's files, records the version and starts the lobby again, which finds it current.
TEST_F(LiveUpdateEndToEndTest, TheLobbyIsClosedUpdatedAndRestartedCurrent)
{
    m_live->ClosePipe();  // the harness is the lobby here
    m_live->Release();
    m_live = nullptr;
    fs::copy_file(std::string(HALL_PROGRAM_FOLDER) + "Update.xml", m_folder.Path() + "Update.xml",
                  fs::copy_options::overwrite_existing);
    const std::vector<ModuleFile> files = {{"", "lobby.dat", "lobby v2"}};
    const std::string xml = ListXml(files, "", "2.0");
    m_nginx.Put("Update/Lobby/Lobby.xml.zip", ListZip("Lobby", xml));
    m_nginx.Put("Update/Lobby/lobby.dat.zip", files[0].OwnZip());
    m_folder.WriteFile("lobby.dat", "lobby v1");
    const std::string marker = m_folder.Path() + "marker.txt";
    setenv("HALL_HARNESS_FOLDER", m_folder.Path().c_str(), 1);
    setenv("HALL_HARNESS_SERVER", m_nginx.Url().c_str(), 1);
    setenv("HALL_HARNESS_MARKER", marker.c_str(), 1);

    const uint32_t lobby = StartChildProgram(LOBBY_HARNESS, m_folder.Path());
    ASSERT_NE(0u, lobby);
    const bool done = PumpUntil([&] { return m_folder.ReadFile("marker.txt").find("installed") != std::string::npos; },
                                kWaitMs);
    unsetenv("HALL_HARNESS_FOLDER");
    unsetenv("HALL_HARNESS_SERVER");
    unsetenv("HALL_HARNESS_MARKER");
    ASSERT_TRUE(done) << m_folder.ReadFile("marker.txt");
    EXPECT_EQ("asked\ninstalled 2.0 " + BytesMd5(xml) + "\n", m_folder.ReadFile("marker.txt"))
        << "the restarted lobby's check finds the version it would be offered";
    EXPECT_EQ("lobby v2", m_folder.ReadFile("lobby.dat"));
}

}  // namespace
