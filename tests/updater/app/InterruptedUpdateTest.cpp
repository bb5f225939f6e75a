// A game's update that the updater does not finish, on the test's X display: the real Lobby,
// installed as the program folder lays it out, is asked into a room of the sample game, whose
// update the real Updater starts and is killed in the middle of installing. The lobby tells the
// player that the update did not finish and offers it again; taken up, the update is installed and
// the lobby says so, and what the killed install left beside the game's files is gone.
#include "common/update/InstallLeftovers.h"
#include "tests/support/FileFault.h"
#include "tests/support/LobbyDisplayTest.h"
#include "tools/testkit/NginxServer.h"
#include "tools/testkit/UpdateFixture.h"
#include "tools/testkit/UpdaterFiles.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

namespace fs = std::filesystem;

namespace {

using namespace lobbyx;

// The temporaries beside the game's files (an install writes "<name>", its mark and six characters);
// a folder that cannot be read fails the test with what is there instead.
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator item(folder, error), end; !error && item != end; item.increment(error))
        if (item->path().filename().string().find(kTemporaryMark) != std::string::npos)
            found.push_back(item->path().filename().string());
    if (error) {
        std::string there;
        for (fs::recursive_directory_iterator item(fs::path(folder).parent_path().parent_path(), error), end;
             !error && item != end; item.increment(error))
            there += item->path().string() + "\n";
        ADD_FAILURE() << folder << ": " << error.message() << "\nthe game folder holds:\n" << there;
    }
    return found;
}

// Where each file the process has open lies: where a stalled write is writing.
std::string OpenFiles(pid_t pid)
{
    std::string files;
    std::error_code error;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (fs::directory_iterator item(fds, error), end; !error && item != end; item.increment(error))
        files += fs::read_symlink(item->path(), error).string() + "\n";
    return files;
}

class InterruptedUpdateTest : public LobbyDisplayTest {
protected:
    InterruptedUpdateTest() : LobbyDisplayTest({&m_lobby}, SHOTS_DIR) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_nginx.IsRunning()) << m_nginx.ErrorLog();
        m_lobby.WithUpdateServer(m_nginx.Url());
        LobbyDisplayTest::SetUp();
    }
    // The install, before its lobby starts: its libraries and the updater's files beside the
    // programs, the sample game installed in an older version than the update server offers (one
    // more file, big enough to be written in several blocks), and the updater that starts first
    // stalled as it writes that file.
    void SetUpLobbies() override
    {
        std::string error;
        ASSERT_TRUE(m_lobby.InstallLibraries(&error)) << error;
        InstallUpdaterFiles(HALL_DIR "/", m_lobby.Folder());
        const std::string versions = m_lobby.Folder() + "config/versions.dat";
        std::string text = LobbyInstall::Read(versions);
        text = std::regex_replace(text, std::regex("\nSample=[^\n]*"), "\nSample=0");
        std::ofstream(versions, std::ios::binary) << text;
        std::string data(3 * 1024 * 1024, '\0');
        std::mt19937 random(7);
        for (char& c : data)
            c = static_cast<char>(random() % 64);
        m_big = ModuleFile{"", "big.dat", data};
        m_nginx.Put("Update/Games/Sample/Sample.xml.zip", ListZip("Sample", ListXml({m_big}, "", "2.0")));
        m_nginx.Put("Update/Games/Sample/big.dat.zip", m_big.OwnZip());

        FileFault stall;
        stall.fault = "stall";
        stall.path = std::string("big.dat") + kTemporaryMark;
        stall.once = m_lobby.Root() + "stall-once";
        stall.stalled = m_lobby.Root() + "stalled";
        std::ofstream(stall.once) << "once";
        for (const std::string& entry : stall.Environment())
            m_lobby.AddEnvironment(entry);
        m_stalled = stall.stalled;
        LobbyDisplayTest::SetUpLobbies();
    }

    std::string GameFolder() const { return m_lobby.Folder() + "game/Sample/"; }

    LobbyInstall m_lobby{HALL_DIR};
    NginxServer m_nginx{m_lobby.Root() + "nginx/"};
    ModuleFile m_big;
    std::string m_stalled;
};

TEST_F(InterruptedUpdateTest, TheLobbySaysTheUpdateDidNotFinishAndItsSecondTryInstallsIt)
{
    const std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    Activate(main);
    const QPoint button = LobbyDriver::FirstEnterButton(
        WaitShot(main, [](const QImage& shot) { return LobbyDriver::FirstEnterButton(shot).x() >= 0; }));
    ASSERT_GE(button.x(), 0) << "no room in the game list";
    Click(main, 80, button.y() + 4, 2);

    // The updater stalls in the middle of writing the new file; it is killed there.
    pid_t updater = 0;
    ASSERT_TRUE(WaitUntil([&] {
        updater = static_cast<pid_t>(std::atoi(LobbyInstall::Read(m_stalled).c_str()));
        return updater > 0;
    })) << m_lobby.Output();
    ASSERT_FALSE(Temporaries(GameFolder()).empty()) << "the file being written; the updater has open:\n"
                                                    << OpenFiles(updater);
    ASSERT_EQ(0, kill(updater, SIGKILL));

    QImage shown;
    const std::string box = WaitMessageBox(m_lobby.Pid(), &shown);
    ASSERT_FALSE(box.empty()) << "the lobby says nothing\n" << m_lobby.Output();
    Save(shown, "update-interrupted.png");
    // The game is named as the game list names it, not by its module key.
    const std::string said = reinterpret_cast<const char*>(u8"井字棋 更新未完成，更新程序已中途退出，点击确定重新尝试");
    EXPECT_NE(m_lobby.Output().find(said), std::string::npos) << m_lobby.Output();
    EXPECT_NE(m_lobby.Output().find("before the update of Sample ended: interrupted"), std::string::npos)
        << "the log tells it from a finished update";
    EXPECT_FALSE(fs::exists(GameFolder() + "big.dat"));

    // OK tries again: the update is installed, and the lobby says so.
    ASSERT_TRUE(AnswerMessageBox(m_lobby.Pid(), box, shown));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(GameFolder() + "big.dat"); })) << m_lobby.Output();
    EXPECT_TRUE(LobbyInstall::Read(GameFolder() + "big.dat") == m_big.data);
    QImage done;
    ASSERT_FALSE(WaitMessageBox(m_lobby.Pid(), &done).empty()) << m_lobby.Output();
    EXPECT_NE(done, shown) << "the box still says the update did not finish";
    Save(done, "update-installed-on-second-try.png");
    // Both of the game's lines (its version and its list's checksum) are written anew; a checksum
    // may itself begin with 0, so only a whole line "Sample=0" is the old one.
    EXPECT_TRUE(WaitUntil([&] {
        static const std::regex kOld("\nSample=0(\r?\n|$)");
        return !std::regex_search(LobbyInstall::Read(m_lobby.Folder() + "config/versions.dat"), kOld);
    })) << "the update is recorded";
    EXPECT_TRUE(Temporaries(GameFolder()).empty()) << "the killed install's temporary stays";
}

}  // namespace
