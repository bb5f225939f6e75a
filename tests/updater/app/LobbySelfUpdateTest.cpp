// The lobby's own update end to end on the test's X display: the real Lobby, installed as the
// program folder lays it out, finds a newer lobby on nginx, hands itself to its private copy of the
// real Updater and ends; the updater installs and starts the new lobby. A tampered package
// installs nothing, and the old lobby starts again while the updater shows why; a version file
// without a version offers nothing. The lobby update the build publishes, served by the
// development site, replaces an older lobby's programs and the games' manifest.
#include "tests/support/FileFault.h"
#include "tools/testkit/DevSite.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/LobbyDriver.h"
#include "tools/testkit/LobbyInstall.h"
#include "tools/testkit/NginxServer.h"
#include "tools/testkit/Xdotool.h"
#include "tools/testkit/UpdateFixture.h"
#include "tools/testkit/UpdaterFiles.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 60000;
// Window names on X are UTF-8 (narrow literals here are GBK).
const std::string kLoginTitle = reinterpret_cast<const char*>(u8"用户登录");

std::string Link(const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The processes whose working folder is the folder (without its trailing "/"), this test's own
// children included: the lobbies the updater starts and the updater the lobby starts.
std::vector<pid_t> ProcessesIn(const std::string& folder)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    while (dirent* item = proc ? readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(atoi(item->d_name));
        if (pid > 0 && Link("/proc/" + std::string(item->d_name) + "/cwd") == folder)
            found.push_back(pid);
    }
    if (proc)
        closedir(proc);
    return found;
}

// A process working in the folder that runs the program; 0 when none does.
pid_t Running(const std::string& program, const std::string& folder)
{
    for (pid_t pid : ProcessesIn(folder))
        if (Link("/proc/" + std::to_string(pid) + "/exe") == program)
            return pid;
    return 0;
}

template <typename Done> bool WaitFor(Done done, int ms = kWaitMs)
{
    EventDeadline deadline(ms);
    while (!done()) {
        if (deadline.Passed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A visible window of the process, with the title when one is given; empty when none showed.
std::string FindWindow(pid_t pid, const std::string& title = std::string())
{
    std::string id;
    WaitFor([&] {
        std::string arguments = "search --onlyvisible --pid " + std::to_string(pid);
        if (!title.empty())
            arguments += " --name '^" + title + "$'";
        id = XdotoolFirstLine(arguments, 20);
        return !id.empty();
    });
    return id;
}

// Where the window lies on the screen; empty when that cannot be read.
QRect WindowRect(const std::string& window)
{
    std::vector<std::string> lines;
    if (!RunXdotool("getwindowgeometry --shell " + window, 20, &lines))
        return {};
    std::map<std::string, int> values;  // "X=12" and so on
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

// Pixels of the skin's key colour, which a framed window leaves out of itself, inside the area.
int KeyColoured(const QImage& shot, const QRect& area)
{
    int keyed = 0;
    for (int y = std::max(0, area.top()); y <= area.bottom() && y < shot.height(); ++y)
        for (int x = std::max(0, area.left()); x <= area.right() && x < shot.width(); ++x)
            keyed += (shot.pixel(x, y) & 0xFFFFFF) == 0xFF00FF;
    return keyed;
}

// The files of the published lobby update that differ from the installed lobby's (one of them new).
const char* const kPublishedFiles[] = {"CrashSender", "Lobby", "libhall_platform.so", "gameversioncombine.zip"};

std::string InstalledLobbyVersion(const std::string& folder)
{
    const std::string versions = LobbyInstall::Read(folder + "config/versions.dat");
    const size_t at = versions.find("\nLobby=", versions.find("[VERSIONS]"));
    return at == std::string::npos ? "" : versions.substr(at + 7, versions.find('\n', at + 1) - at - 7);
}

class LobbySelfUpdateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "lobby_self_update_test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }

    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !fs::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(m_nginx.IsRunning()) << m_nginx.ErrorLog();
        std::string error;
        ASSERT_TRUE(m_lobby.Prepare(&error)) << error;
        ASSERT_TRUE(m_lobby.InstallLibraries(&error)) << error;
        InstallUpdaterFiles(HALL_DIR "/", m_lobby.Folder());
        m_folder = m_lobby.Folder();
        m_program = m_folder + "Lobby";
        ASSERT_EQ("1.0.0.1", InstalledLobbyVersion(m_folder));
        // The operator names the update server; the lobby's own files include "lobby.dat".
        std::string table = LobbyInstall::Read(m_folder + "stringtable.dat");
        table.insert(table.rfind('}'), "    update = { server0 = \"" + m_nginx.Url() + "\" },\n");
        std::ofstream(m_folder + "stringtable.dat", std::ios::binary) << table;
        std::ofstream(m_folder + "lobby.dat", std::ios::binary) << "lobby v1";
    }

    void TearDown() override
    {
        for (pid_t pid : ProcessesIn(Cwd()))
            kill(pid, SIGKILL);
        if (HasFailure()) {
            m_lobby.Keep();
            std::printf("kept for a look: %s\n%s", m_lobby.Root().c_str(), m_lobby.LastLogged().c_str());
        }
    }

    // Publishes lobby version 2.0 with a new "lobby.dat", its zip tampered with when asked.
    void Publish(bool tampered)
    {
        const ModuleFile file{"", "lobby.dat", "lobby v2"};
        m_listXml = ListXml({file}, "", "2.0");
        std::string zip = file.OwnZip();
        if (tampered)
            zip[zip.size() / 2] ^= 0x55;
        m_nginx.Put("Update/Lobby/lobbyversion.ini", "[lobby]\nversion=2.0\n");
        m_nginx.Put("Update/Lobby/Lobby.xml.zip", ListZip("Lobby", m_listXml));
        m_nginx.Put("Update/Lobby/lobby.dat.zip", zip);
    }

    // Starts the lobby and waits for it to end by itself, as it does for its own update.
    void RunLobbyUntilItHandsOver()
    {
        ASSERT_TRUE(m_lobby.Start());
        ASSERT_FALSE(FindWindow(m_lobby.Pid(), kLoginTitle).empty()) << m_lobby.Output();
        ASSERT_TRUE(m_lobby.WaitExit(kWaitMs)) << "the lobby with its login window open ended";
    }

    // The program folder as a working folder reads (the lobby starts the updater there, and the
    // updater the lobby).
    std::string Cwd() const { return m_folder.substr(0, m_folder.size() - 1); }

    // The updater's copy running for this program folder; 0 when none runs.
    pid_t Updater() const
    {
        for (pid_t pid : ProcessesIn(Cwd()))
            if (Link("/proc/" + std::to_string(pid) + "/exe").rfind(m_lobby.TempFolder(), 0) == 0)
                return pid;
        return 0;
    }

    std::string Logs() const
    {
        std::string all;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(m_folder + "log", error);
             it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file())
                all += LobbyInstall::Read(it->path().string());
        return all;
    }

    NginxServer m_nginx{fs::temp_directory_path().string() + "/hall-nginx-" + std::to_string(getpid()) + "/"};
    LobbyInstall m_lobby{HALL_DIR};
    std::string m_folder;
    std::string m_program;
    std::string m_listXml;
};

TEST_F(LobbySelfUpdateTest, TheLobbyEndsTheUpdaterInstallsAndTheNewLobbyStarts)
{
    Publish(false);
    RunLobbyUntilItHandsOver();
    pid_t restarted = 0;
    ASSERT_TRUE(WaitFor([&] { return (restarted = Running(m_program, Cwd())); })) << Logs();
    EXPECT_EQ("lobby v2", LobbyInstall::Read(m_folder + "lobby.dat"));
    EXPECT_EQ("2.0", InstalledLobbyVersion(m_folder));
    EXPECT_NE(LobbyInstall::Read(m_folder + "config/versions.dat").find("Lobby=" + BytesMd5(m_listXml)),
              std::string::npos);
    EXPECT_FALSE(FindWindow(restarted, kLoginTitle).empty()) << "the new lobby shows its login window";
    // The updater has ended, and nothing of its copy or the archive stays.
    ASSERT_TRUE(WaitFor([&] { return Updater() == 0; }));
    for (const auto& item : fs::directory_iterator(m_lobby.TempFolder()))
        EXPECT_EQ(item.path().filename().string().rfind("hall-update-", 0), std::string::npos) << item.path();
    EXPECT_FALSE(fs::exists(m_folder + "Update.zip"));
    EXPECT_NE(Logs().find("启动更新程序"), std::string::npos) << "the updater logs in the program folder";
}

// The site publishes lobby 1.0.0.3 while the update servers' list still brings 1.0.0.2 (the minutes
// of a release between the version file and the lists, or a site that publishes what no list
// brings). The lobby hands itself over once: the updater installs what the list brings, says
// which version it installed and which was asked for, and starts the lobby, which does not hand
// itself over again for the same version and lets the player sign in.
TEST_F(LobbySelfUpdateTest, ASiteAndAListThatDisagreeHandTheLobbyOverOnceAndThePlayerSignsIn)
{
    const ModuleFile file{"", "lobby.dat", "lobby v2"};
    m_listXml = ListXml({file}, "", "1.0.0.2");
    m_nginx.Put("Update/Lobby/lobbyversion.ini", "[lobby]\nversion=1.0.0.3\n");
    m_nginx.Put("Update/Lobby/Lobby.xml.zip", ListZip("Lobby", m_listXml));
    m_nginx.Put("Update/Lobby/lobby.dat.zip", file.OwnZip());
    RunLobbyUntilItHandsOver();
    pid_t restarted = 0;
    ASSERT_TRUE(WaitFor([&] { return (restarted = Running(m_program, Cwd())); })) << Logs();
    EXPECT_EQ("lobby v2", LobbyInstall::Read(m_folder + "lobby.dat"));
    EXPECT_EQ("1.0.0.2", InstalledLobbyVersion(m_folder));
    // The lobby started again checks the site and finds 1.0.0.3 again: it stays, or it hands itself
    // over a second time.
    const auto updaterRuns = [&] {
        const std::string logs = Logs();
        size_t runs = 0;
        for (size_t at = logs.find("启动更新程序"); at != std::string::npos; at = logs.find("启动更新程序", at + 1))
            ++runs;
        return runs;
    };
    const std::string stays = "lobby 1.0.0.3 was asked for once already with lobby 1.0.0.2 installed";
    ASSERT_TRUE(WaitFor([&] { return Logs().find(stays) != std::string::npos || updaterRuns() > 1; })) << Logs();
    EXPECT_EQ(1u, updaterRuns()) << "one hand-over";
    EXPECT_EQ(restarted, Running(m_program, Cwd()));
    const std::string logs = Logs();
    EXPECT_NE(logs.find(stays), std::string::npos) << logs;
    // The updater says what it installed and what the lobby asked for, and its window stays.
    EXPECT_NE(logs.find("the lobby's update asked for 1.0.0.3, but the update list brings 1.0.0.2"), std::string::npos)
        << logs;
    const pid_t updater = Updater();
    ASSERT_NE(0, updater);
    const std::string window = FindWindow(updater);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(RunXdotool("windowraise " + window, 20));
    QImage shot;
    ASSERT_TRUE(WaitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(static_cast<WId>(std::stoull(window))).toImage();
        return qGray(shot.pixel(10, 40)) > 200;  // painted: its content, left of the texts
    }));
    const std::string shots = std::string(SHOTS_DIR) + "/";
    fs::create_directories(shots);
    EXPECT_TRUE(shot.save(QString::fromStdString(shots + "self-update-other-version.png")));
    // The player signs in with the lobby installed.
    lobbyx::LobbyDriver driver(m_lobby);
    driver.Follow(restarted);
    ASSERT_TRUE(driver.WaitLogin()) << Logs();
    EXPECT_FALSE(driver.SignIn("player1", "hall123").empty()) << Logs();
    EXPECT_EQ(restarted, Running(m_program, Cwd()));
}

// What an install stopped by force left beside the lobby's files goes when the lobby starts; the
// player's own files stay, one that merely looks like an unmarked temporary of an earlier install too.
TEST_F(LobbySelfUpdateTest, WhatAKilledInstallLeftGoesWhenTheLobbyStarts)
{
    const std::string leftovers[] = {"Lobby.hall-new-Ab12Cd", "libhall_platform.so.hall-new-000000",
                                     "game/Parvio.hall-new-zZ9yY8"};
    for (const std::string& name : leftovers)
        std::ofstream(m_folder + name) << "half written";
    for (const char* name : {"notes.hall-new-Ab12C", "notes.new-draft1"})
        std::ofstream(m_folder + name) << "kept";
    ASSERT_TRUE(m_lobby.Start());
    ASSERT_FALSE(FindWindow(m_lobby.Pid(), kLoginTitle).empty()) << m_lobby.Output();
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(m_folder + name)) << name;
    for (const char* name : {"notes.hall-new-Ab12C", "notes.new-draft1"})
        EXPECT_EQ("kept", LobbyInstall::Read(m_folder + name)) << name;
    EXPECT_EQ("lobby v1", LobbyInstall::Read(m_folder + "lobby.dat"));
}

// A failed update of the lobby starts the lobby as it was, and the updater's window says why. That
// lobby does not ask for the same update again at once: each round would leave one more updater
// (58 lobbies and updaters in 40 s), and without it nobody could sign in.
TEST_F(LobbySelfUpdateTest, ATamperedPackageInstallsNothingAndTheOldLobbyStartsAgain)
{
    Publish(true);
    RunLobbyUntilItHandsOver();
    pid_t restarted = 0;
    ASSERT_TRUE(WaitFor([&] { return (restarted = Running(m_program, Cwd())); })) << Logs();
    const std::string logs = Logs();
    // A zip that is not the one the list names fails as a file that cannot be installed, not as
    // a server that cannot be reached.
    EXPECT_NE(
        logs.find("the lobby's update to 2.0 failed (安装文件出错!(Update/Lobby/lobby.dat.zip: 下载的文件与列表不符))"),
        std::string::npos)
        << logs;
    EXPECT_EQ(logs.find("更新服务器连接出错"), std::string::npos) << logs;
    EXPECT_EQ("lobby v1", LobbyInstall::Read(m_folder + "lobby.dat"));
    EXPECT_EQ("1.0.0.1", InstalledLobbyVersion(m_folder));
    EXPECT_FALSE(FindWindow(restarted, kLoginTitle).empty()) << "the old lobby shows its login window";
    // It checks the published version again and stays: it has decided so once it logs it.
    ASSERT_TRUE(WaitFor([&] { return Logs().find("lobby 2.0 was asked for once already") != std::string::npos; }))
        << Logs();
    EXPECT_EQ(restarted, Running(m_program, Cwd()));
    // The updater stays, its window telling what failed.
    const pid_t updater = Updater();
    ASSERT_NE(0, updater);
    const std::string window = FindWindow(updater);
    ASSERT_FALSE(window.empty());
    const std::string shots = std::string(SHOTS_DIR) + "/";
    fs::create_directories(shots);
    // It stays above the lobby's login window that came later (a window manager keeps it there; the
    // test's display has none, so it is raised here). Painted by now: the reason came with the
    // state the window shows.
    std::string state;
    if (FILE* xprop = popen(("xprop -id " + window + " _NET_WM_STATE").c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, xprop))
            state += line;
        pclose(xprop);
    }
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
    ASSERT_TRUE(RunXdotool("windowraise " + window, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(static_cast<WId>(std::stoull(window))).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(shots + "self-update-failed.png")));
    // The private copy carries the skin's frame: the window wears its caption band and title, not
    // a bare box.
    int band = 0, title = 0;
    for (int y = 4; y < 26 && y < shot.height(); ++y)
        for (int x = 4; x < 200 && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            band += c.blue() > c.red() + 60;
            title += c.red() > 220 && c.green() > 220 && c.blue() > 220;
        }
    EXPECT_GT(band, 2000) << "the caption band";
    EXPECT_GT(title, 30) << "the title";
}

// The lobby's login window says that it hands the lobby to the updater, and after a failed update
// the old lobby's login window comes back while the updater's window says why. The updater's window
// opens in the corner of the screen, beside them both, and its frame's corners are left out of it
// on the screen, not shown in the skin's key colour (build/shots/updater/self-update-screen.png).
TEST_F(LobbySelfUpdateTest, TheUpdaterWindowLeavesTheLoginWindowInSight)
{
    Publish(true);
    ASSERT_TRUE(m_lobby.Start());
    const std::string handingOver = FindWindow(m_lobby.Pid(), kLoginTitle);
    ASSERT_FALSE(handingOver.empty()) << m_lobby.Output();
    const QRect handingOverAt = WindowRect(handingOver);
    ASSERT_FALSE(handingOverAt.isEmpty());
    ASSERT_TRUE(m_lobby.WaitExit(kWaitMs)) << "the lobby did not hand itself over";
    pid_t restarted = 0;
    ASSERT_TRUE(WaitFor([&] { return (restarted = Running(m_program, Cwd())); })) << Logs();
    const std::string login = FindWindow(restarted, kLoginTitle);
    ASSERT_FALSE(login.empty());
    const pid_t updater = Updater();
    ASSERT_NE(0, updater);
    const std::string window = FindWindow(updater);
    ASSERT_FALSE(window.empty());
    const QRect loginAt = WindowRect(login), updaterAt = WindowRect(window);
    ASSERT_FALSE(updaterAt.isEmpty());
    EXPECT_FALSE(updaterAt.intersects(handingOverAt)) << "the login window handing over is covered";
    EXPECT_FALSE(updaterAt.intersects(loginAt)) << "the login window after the failure is covered";
    // The screen once both windows have painted: the updater's with the reason it got last.
    ASSERT_TRUE(WaitFor([&] { return Logs().find("the lobby's update to 2.0 failed") != std::string::npos; }));
    QImage screen;
    EXPECT_TRUE(WaitFor([&] {
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QColor band = screen.pixelColor(updaterAt.right() - 20, updaterAt.top() + 6);
        const QPoint content = updaterAt.topLeft() + QPoint(10, 40);  // left of its texts
        return qGray(screen.pixel(content)) > 200 && band.blue() > band.red() + 60;
    }));
    const std::string shots = std::string(SHOTS_DIR) + "/";
    fs::create_directories(shots);
    EXPECT_TRUE(screen.save(QString::fromStdString(shots + "self-update-screen.png")));
    EXPECT_EQ(0, KeyColoured(screen, updaterAt)) << "the updater's window shows the skin's key colour";
    // Its corners show what lies behind the window.
    for (const QPoint corner :
         {updaterAt.topLeft(), updaterAt.topRight(), updaterAt.bottomLeft(), updaterAt.bottomRight()})
        EXPECT_EQ(screen.pixel(corner), screen.pixel(0, 0)) << corner.x() << "," << corner.y();
}

// A published version file that holds no version (empty, or the page a proxy or a captive portal
// answers with) is no update: the lobby stays at its login window and starts no updater.
TEST_F(LobbySelfUpdateTest, AVersionFileWithoutAVersionOffersNoUpdate)
{
    const char* const pages[] = {
        "[lobby]\nversion=\n", "<html><head><title>Sign in</title></head><body>Sign in to the network</body></html>\n"};
    size_t checks = 0;
    for (const char* page : pages) {
        m_nginx.Put("Update/Lobby/lobbyversion.ini", page);
        ASSERT_TRUE(m_lobby.Start());
        ASSERT_FALSE(FindWindow(m_lobby.Pid(), kLoginTitle).empty()) << m_lobby.Output();
        ++checks;
        ASSERT_TRUE(WaitFor([&] {
            const std::string logs = Logs();
            size_t seen = 0;
            for (size_t at = logs.find("is not a version"); at != std::string::npos;
                 at = logs.find("is not a version", at + 1))
                ++seen;
            return seen >= checks;
        })) << page
            << "\n"
            << Logs();
        EXPECT_FALSE(m_lobby.WaitExit(1000)) << "the lobby handed itself to the updater for " << page;
        EXPECT_EQ(0, Updater());
        m_lobby.Stop();
    }
}

// The lobby update the build target publishes (its script, at 1.0.0.2 from the built program
// folder), served by tools/site.sh as the development site serves it. The installed lobby is an
// older one: its program and one of its libraries are not the build's. It hands itself over; the
// updater replaces what differs and starts the Lobby program, which is now the build's.
class PublishedLobbyUpdateTest : public LobbySelfUpdateTest {
protected:
    void SetUp() override
    {
        LobbySelfUpdateTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string published = m_lobby.Root() + "published/";
        const std::string command = std::string(CMAKE_COMMAND) +
            " -DVERSION=1.0.0.2 -DLOBBY_VERSION_FILE=" + LOBBY_VERSION_FILE + " -DHALL_DIR=" + HALL_DIR +
            " -DSITE_DIR=" + published + " -DWORK=" + m_lobby.Root() + "publishing -P " + PUBLISH_LOBBY_UPDATE + " > " +
            m_lobby.Root() + "publishing.txt 2>&1";
        ASSERT_EQ(0, std::system(command.c_str())) << LobbyInstall::Read(m_lobby.Root() + "publishing.txt");
        m_site = std::make_unique<DevSite>(BUILD_DIR, m_lobby.Root() + "site/", published);
        ASSERT_TRUE(m_site->IsRunning()) << "tools/site.sh did not serve";
        std::string table = LobbyInstall::Read(m_folder + "stringtable.dat");
        const size_t at = table.find(m_nginx.Url());
        ASSERT_NE(at, std::string::npos);
        table.replace(at, m_nginx.Url().size(), m_site->Url());
        std::ofstream(m_folder + "stringtable.dat", std::ios::binary) << table;
        for (const char* older : {"Lobby", "libhall_platform.so", "gameversioncombine.zip"})
            std::ofstream(m_folder + older, std::ios::binary | std::ios::app) << "an older build";
    }
    std::string SiteLog() const { return LobbyInstall::Read(m_lobby.Root() + "site/access.log"); }
    // How many of the files the update replaces are the published ones (0: the installed lobby
    // as it was; 4: the update in place).
    int NewFiles() const
    {
        int now = 0;
        for (const char* name : kPublishedFiles)
            now += fs::exists(m_folder + name) &&
                LobbyInstall::Read(m_folder + name) == LobbyInstall::Read(std::string(HALL_DIR "/") + name);
        return now;
    }

    std::unique_ptr<DevSite> m_site;
};

TEST_F(PublishedLobbyUpdateTest, AnOlderLobbyIsReplacedAndTheNewLobbyProgramRuns)
{
    RunLobbyUntilItHandsOver();
    pid_t restarted = 0;
    ASSERT_TRUE(WaitFor([&] { return (restarted = Running(m_program, Cwd())); })) << Logs() << SiteLog();
    // The program running is the file now in the program folder, and that is the published one.
    struct stat running {
    }, installed{};
    ASSERT_EQ(0, stat(("/proc/" + std::to_string(restarted) + "/exe").c_str(), &running));
    ASSERT_EQ(0, stat(m_program.c_str(), &installed));
    EXPECT_EQ(running.st_ino, installed.st_ino);
    EXPECT_TRUE(LobbyInstall::Read(m_program) == LobbyInstall::Read(HALL_DIR "/Lobby"));
    EXPECT_TRUE(LobbyInstall::Read(m_folder + "libhall_platform.so") ==
                LobbyInstall::Read(HALL_DIR "/libhall_platform.so"));
    EXPECT_EQ("1.0.0.2", InstalledLobbyVersion(m_folder));
    EXPECT_EQ("[lobby]\nversion=1.0.0.2\n", LobbyInstall::Read(m_folder + "lobbyversion.ini"));
    EXPECT_TRUE(LobbyInstall::Read(m_folder + "gameversioncombine.zip") ==
                LobbyInstall::Read(HALL_DIR "/gameversioncombine.zip"))
        << "the lobby update carries the games' manifest";
    EXPECT_FALSE(FindWindow(restarted, kLoginTitle).empty()) << "the new lobby shows its login window";
    // Only what differed came: the three files, not the other programs and libraries.
    const std::string log = SiteLog();
    EXPECT_NE(log.find("GET /Update/Lobby/Lobby.zip "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /Update/Lobby/libhall_platform.so.zip "), std::string::npos) << log;
    EXPECT_EQ(log.find("GET /Update/Lobby/game/Parvio.zip "), std::string::npos) << log;

    // The new lobby finds itself current: it asks the site once more and stays.
    ASSERT_TRUE(WaitFor([&] {
        const std::string now = SiteLog();
        size_t asked = 0;
        for (size_t at = now.find("GET /Update/Lobby/lobbyversion.ini "); at != std::string::npos;
             at = now.find("GET /Update/Lobby/lobbyversion.ini ", at + 1))
            ++asked;
        return asked >= 2;
    })) << SiteLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(restarted, Running(m_program, Cwd()));
    EXPECT_EQ(0, Updater());
}

}  // namespace

namespace {

// The files of the program folder named as an install's temporaries and second names.
std::vector<std::string> InstallTemporaries(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator item(folder, error), end; !error && item != end; item.increment(error))
        if (item->path().filename().string().find(".new-") != std::string::npos)
            found.push_back(item->path().string());
    return found;
}

// The updater that installs the published lobby is killed between two renames: the libraries
// and the games' manifest are new, the Lobby program still the old one. The player's next start
// completes the install before it runs anything of it, once, says so, and runs the new program.
TEST_F(PublishedLobbyUpdateTest, AnInstallKilledBetweenRenamesIsCompletedByThePlainStartThatFollows)
{
    FileFault kill;
    kill.fault = "kill";
    kill.on = "rename";
    kill.path = m_program;  // the program goes in place last
    kill.once = m_lobby.Root() + "kill-once";
    std::ofstream(kill.once) << "once";
    for (const std::string& entry : kill.Environment())
        m_lobby.AddEnvironment(entry);
    RunLobbyUntilItHandsOver();
    ASSERT_TRUE(WaitFor([&] { return !fs::exists(kill.once) && Updater() == 0; })) << Logs();
    // Some files are new and some old: what the next start runs.
    const int cut = NewFiles();
    ASSERT_GT(cut, 0) << Logs();
    ASSERT_LT(cut, 4) << Logs();
    EXPECT_EQ(0, Running(m_program, Cwd())) << "the killed updater started nothing";

    ASSERT_TRUE(m_lobby.Start());
    ASSERT_FALSE(FindWindow(m_lobby.Pid(), kLoginTitle).empty()) << m_lobby.Output() << Logs();
    // The process the player started runs the new program now, with the set whole.
    struct stat running {
    }, installed{};
    ASSERT_EQ(0, stat(("/proc/" + std::to_string(m_lobby.Pid()) + "/exe").c_str(), &running));
    ASSERT_EQ(0, stat(m_program.c_str(), &installed));
    EXPECT_EQ(running.st_ino, installed.st_ino);
    EXPECT_EQ(4, NewFiles()) << "the set whole and new";
    EXPECT_EQ("1.0.0.2", InstalledLobbyVersion(m_folder)) << "the install's version is recorded";
    EXPECT_FALSE(fs::exists(m_folder + "config/install.journal"));
    EXPECT_EQ(std::vector<std::string>{}, InstallTemporaries(m_folder));
    const std::string logs = Logs();
    // Only the program was left to put in place.
    const std::string said = "an install of the lobby that did not finish is completed: 1 of its ";
    const size_t at = logs.find(said);
    EXPECT_NE(at, std::string::npos) << logs;
    EXPECT_EQ(logs.find(said, at + 1), std::string::npos) << "once";
}

// An install whose rename fails part way (here the Lobby program's) puts the old files back, and
// the old lobby starts again whole; the updater says why.
TEST_F(PublishedLobbyUpdateTest, AnInstallFailingBetweenRenamesPutsTheOldLobbyBackWhole)
{
    FileFault refuse;
    refuse.fault = "EACCES";
    refuse.on = "rename";
    refuse.path = m_program;
    for (const std::string& entry : refuse.Environment())
        m_lobby.AddEnvironment(entry);
    RunLobbyUntilItHandsOver();
    // The updater has ended the task (it starts the old lobby, or keeps a lobby updated in part).
    ASSERT_TRUE(WaitFor([&] {
        const std::string logs = Logs();
        return logs.find("the lobby's update to 1.0.0.2 failed") != std::string::npos ||
            logs.find("the lobby was updated in part") != std::string::npos;
    })) << Logs();
    EXPECT_EQ(0, NewFiles()) << "the old set whole";
    EXPECT_EQ("1.0.0.1", InstalledLobbyVersion(m_folder));
    pid_t restarted = 0;
    ASSERT_TRUE(WaitFor([&] { return (restarted = Running(m_program, Cwd())); })) << Logs();
    EXPECT_FALSE(FindWindow(restarted, kLoginTitle).empty()) << "the old lobby shows its login window";
    EXPECT_FALSE(fs::exists(m_folder + "config/install.journal"));
    EXPECT_EQ(std::vector<std::string>{}, InstallTemporaries(m_folder));
    const std::string logs = Logs();
    EXPECT_NE(logs.find("the install of Lobby was undone: the "), std::string::npos) << logs;
    EXPECT_NE(logs.find("the lobby's update to 1.0.0.2 failed (没有写入权限，安装文件出错!("), std::string::npos)
        << logs;
}

}  // namespace
