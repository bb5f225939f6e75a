// A game's new version published as the README says, reaching a lobby installed before it, on the
// test's X display: the build's scripts publish the games' update files and a lobby update from the
// built program folder, and tools/site.sh serves them. The real Lobby, installed with an older
// version of the sample game, updates itself at its login window (the games' manifest comes with
// it); started again and signed in to the development hall, it offers the game's update when the
// player enters a room of the game, the real Updater installs it, and the lobby names the game.
#include "tests/fixtures/LobbyDisplayTest.h"
#include "tools/testkit/DevSite.h"
#include "tools/testkit/UpdaterFiles.h"
#include "tools/testkit/ZipFixture.h"

#include <climits>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

namespace fs = std::filesystem;

namespace {

using namespace lobbyx;

std::string ExeLink(const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// A process that runs the program with the folder (no trailing "/") as its working folder; 0 when none does.
pid_t RunningLobby(const std::string& program, const std::string& folder)
{
    pid_t found = 0;
    DIR* proc = opendir("/proc");
    while (dirent* item = proc && found == 0 ? readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(atoi(item->d_name));
        const std::string base = "/proc/" + std::string(item->d_name);
        if (pid > 0 && ExeLink(base + "/cwd") == folder && ExeLink(base + "/exe") == program)
            found = pid;
    }
    if (proc)
        closedir(proc);
    return found;
}

// The lines of the key in both sections of an installed-version file.
std::string KeyLinesOf(const std::string& versions, const std::string& key)
{
    std::string lines;
    const std::regex line("(^|\n)" + key + "=[^\r\n]*");
    for (std::sregex_iterator it(versions.begin(), versions.end(), line), end; it != end; ++it)
        lines += it->str() + ";";
    return lines;
}

class PublishedGameUpdateTest : public LobbyDisplayTest {
protected:
    PublishedGameUpdateTest() : LobbyDisplayTest({&m_lobby}, SHOTS_DIR) {}

    void SetUp() override
    {
        if (!CanDriveDisplay())
            GTEST_SKIP() << "no X display";
        // The lobby update the build publishes (above the installed 1.0.0.1) beside the games'
        // update files the build published.
        const std::string published = m_lobby.Root() + "published/";
        const std::string command = std::string(CMAKE_COMMAND) +
            " -DVERSION=1.0.0.2 -DLOBBY_VERSION_FILE=" + LOBBY_VERSION_FILE + " -DHALL_DIR=" + HALL_DIR +
            " -DSITE_DIR=" + published + " -DWORK=" + m_lobby.Root() + "publishing -P " + PUBLISH_LOBBY_UPDATE + " > " +
            m_lobby.Root() + "publishing.txt 2>&1";
        ASSERT_EQ(0, std::system(command.c_str())) << LobbyInstall::Read(m_lobby.Root() + "publishing.txt");
        std::error_code failed;
        fs::copy(std::string(BUILD_DIR) + "/site/Update/Games", published + "Update/Games", fs::copy_options::recursive,
                 failed);
        ASSERT_FALSE(failed) << failed.message();
        m_site = std::make_unique<DevSite>(BUILD_DIR, m_lobby.Root() + "site/", published);
        ASSERT_TRUE(m_site->IsRunning()) << "tools/site.sh did not serve";
        m_lobby.WithUpdateServer(m_site->Url());
        LobbyDisplayTest::SetUp();
    }

    // The install, an older one: its manifest and installed versions name an older sample game, one
    // of whose files differs from the build's. It updates itself and the lobby it starts is ended;
    // the test's own lobby is started then.
    void SetUpLobbies() override
    {
        std::string error;
        ASSERT_TRUE(m_lobby.InstallLibraries(&error)) << error;
        InstallUpdaterFiles(HALL_DIR "/", m_lobby.Folder());
        const std::string older =
            "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<modules><module key=\"Sample\" name=\"Sample\" type=\"1\" "
            "localpath=\"game\\\" netpath=\"Update/Games/\" temppath=\"Update\\Games\\\"><versions version=\"1.0.0.0\" "
            "checksum=\"older\"/></module></modules>\n";
        ASSERT_TRUE(WriteZipFixture(m_lobby.Folder() + "gameversioncombine.zip",
                                    {ZipFixtureEntry::File("versioncombine.xml", older)}));
        const std::string versions = m_lobby.Folder() + "config/versions.dat";
        std::string text = LobbyInstall::Read(versions);
        text = std::regex_replace(text, std::regex("\nSample=[^\n]*"), "\nSample=1.0.0.0");
        text = std::regex_replace(text, std::regex("(\\[CHECKSUM\\][^\\[]*\nSample=)1\\.0\\.0\\.0"), "$1older");
        std::ofstream(versions, std::ios::binary) << text;
        for (const auto& item : fs::directory_iterator(m_lobby.Folder() + "game/Sample"))
            if (item.is_regular_file() && item.path().filename().string()[0] != '.') {
                m_changed = item.path().string();
                break;
            }
        ASSERT_FALSE(m_changed.empty());
        std::ofstream(m_changed, std::ios::binary | std::ios::app) << "an older build";

        ASSERT_TRUE(m_lobby.Start());
        ASSERT_TRUE(m_lobby.WaitExit(kWaitMs)) << "the lobby did not hand itself to the updater\n" << m_lobby.Output();
        const std::string folder = m_lobby.Folder().substr(0, m_lobby.Folder().size() - 1);
        pid_t restarted = 0;
        ASSERT_TRUE(
            WaitUntil([&] { return (restarted = RunningLobby(m_lobby.Folder() + "Lobby", folder)) > 0; }, kWaitMs))
            << "the updated lobby did not start\n"
            << m_lobby.Output() << LobbyInstall::Read(m_lobby.Root() + "site/access.log");
        kill(restarted, SIGTERM);
        ASSERT_TRUE(WaitUntil([&] { return RunningLobby(m_lobby.Folder() + "Lobby", folder) == 0; }, kWaitMs));
        LobbyDisplayTest::SetUpLobbies();
    }

    LobbyInstall m_lobby{HALL_DIR};
    std::unique_ptr<DevSite> m_site;
    std::string m_changed;  // the game's file the older install had otherwise
};

TEST_F(PublishedGameUpdateTest, ALobbyInstalledEarlierOffersTheGameVersionPublishedSince)
{
    EXPECT_TRUE(LobbyInstall::Read(m_lobby.Folder() + "gameversioncombine.zip") ==
                LobbyInstall::Read(HALL_DIR "/gameversioncombine.zip"))
        << "the lobby update carries the games' manifest";
    const std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    Activate(main);
    const QPoint button = LobbyDriver::FirstEnterButton(
        WaitShot(main, [](const QImage& shot) { return LobbyDriver::FirstEnterButton(shot).x() >= 0; }));
    ASSERT_GE(button.x(), 0) << "no room in the game list";
    Click(main, 80, button.y() + 4, 2);

    QImage shown;
    ASSERT_FALSE(WaitMessageBox(m_lobby.Pid(), &shown).empty()) << "the lobby offers no update\n" << m_lobby.Output();
    Save(shown, "published-game-update.png");
    // The game is named as the game list names it, not by its module key.
    const std::string said = reinterpret_cast<const char*>(u8"井字棋 更新成功，您可以在大厅中双击列表进入该房间");
    EXPECT_NE(m_lobby.Output().find(said), std::string::npos) << m_lobby.Output();
    const std::string built = HALL_DIR "/game/Sample/" + fs::path(m_changed).filename().string();
    EXPECT_TRUE(LobbyInstall::Read(m_changed) == LobbyInstall::Read(built)) << "the game's file is the published one";
    EXPECT_EQ(KeyLinesOf(LobbyInstall::Read(HALL_DIR "/config/versions.dat"), "Sample"),
              KeyLinesOf(LobbyInstall::Read(m_lobby.Folder() + "config/versions.dat"), "Sample"))
        << "the published version is recorded";
}

}  // namespace
