// Start-up pieces: the avatar preloader and the sensitive-word module of the program folder.
#include "lobby/startup/AvatarPreloader.h"
#include "lobby/startup/LobbyGlobals.h"
#include "lobby/startup/SaveLeftovers.h"
#include "lobby/startup/SensitiveWordModule.h"

#include "platform/draw/AvatarMap.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/WinTestApp.h"

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

void WritePng(const std::string& path, int width)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QImage image(width, 2, QImage::Format_ARGB32);
    image.fill(0x80FF0000);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

void WaitForRoomIcon()
{
    WaitUntil([] { return GetAvatarImage(CAvatarPreloader::kRoomIconNumber) != nullptr; });
}

class StartupPieces : public WinTest {
protected:
    void TearDown() override { CAvatarMap::Instance().FreeAll(); }
    TempProgramFolder m_folder;
};

TEST_F(StartupPieces, PreloaderLoadsNumberedAvatarsThenTheRoomIcon)
{
    WritePng(m_folder.Path() + "head/0.png", 3);
    WritePng(m_folder.Path() + "head/2.png", 5);
    WritePng(m_folder.Path() + "resource/ico.png", 7);
    CAvatarPreloader preloader(3);
    ASSERT_TRUE(preloader.Start());
    WaitForRoomIcon();
    preloader.Stop(5000);
    ASSERT_NE(GetAvatarImage(0), nullptr);
    EXPECT_EQ(GetAvatarImage(0)->GetWidth(), 3);
    EXPECT_EQ(GetAvatarImage(1), nullptr) << "a missing picture reads as missing";
    EXPECT_EQ(GetAvatarImage(2)->GetWidth(), 5);
    EXPECT_EQ(GetAvatarImage(3), nullptr);
    ASSERT_NE(GetAvatarImage(301), nullptr);
    EXPECT_EQ(GetAvatarImage(301)->GetWidth(), 7);
}

TEST_F(StartupPieces, PreloaderWithNoAvatarsStillLoadsTheRoomIcon)
{
    WritePng(m_folder.Path() + "head/0.png", 3);
    WritePng(m_folder.Path() + "resource/ico.png", 7);
    CAvatarPreloader preloader(0);
    ASSERT_TRUE(preloader.Start());
    WaitForRoomIcon();
    preloader.Stop(5000);
    EXPECT_EQ(GetAvatarImage(0), nullptr);
    EXPECT_NE(GetAvatarImage(301), nullptr);
}

// The lobby holds its preloader until the login window is up: nothing loads before the release,
// everything after it, and a stop ends a thread that was never released.
TEST_F(StartupPieces, AHeldPreloaderLoadsOnlyOnceReleasedAndStopsUnreleased)
{
    WritePng(m_folder.Path() + "head/0.png", 3);
    WritePng(m_folder.Path() + "resource/ico.png", 7);
    {
        CAvatarPreloader never(1);
        never.HoldUntilReleased();
        ASSERT_TRUE(never.Start());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        never.Stop(5000);
        EXPECT_FALSE(never.IsRunning());
    }
    EXPECT_EQ(GetAvatarImage(0), nullptr);
    EXPECT_EQ(GetAvatarImage(301), nullptr);

    CAvatarPreloader held(1);
    held.HoldUntilReleased();
    ASSERT_TRUE(held.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(GetAvatarImage(301), nullptr) << "loaded before the release";
    held.Release();
    WaitForRoomIcon();
    held.Stop(5000);
    ASSERT_NE(GetAvatarImage(0), nullptr);
    EXPECT_EQ(GetAvatarImage(0)->GetWidth(), 3);
}

TEST_F(StartupPieces, SensitiveWordModuleIsBoundFromTheProgramFolder)
{
    EXPECT_FALSE(LoadSensitiveWordModule()) << "no module in the folder";
    EXPECT_EQ(GetSensitiveWordCheck(), nullptr);

    std::filesystem::copy_file(std::string(HALL_BUILT_PROGRAM_DIR) + "/liblexguard.so",
                               m_folder.Path() + "liblexguard.so");
    m_folder.WriteFile("lexguard.txt", "\xCB\xBD\xB7\xFE\n");  // "私服"
    ASSERT_TRUE(LoadSensitiveWordModule());
    SensitiveWordCheck check = GetSensitiveWordCheck();
    ASSERT_NE(check, nullptr);
    EXPECT_STREQ(check("来玩私服"), "私服");
    EXPECT_EQ(check("来玩"), nullptr);
    FreeSensitiveWordModule();
    EXPECT_EQ(GetSensitiveWordCheck(), nullptr);
}

// A save killed between writing its temporary and the rename leaves "<file>.hall-save-XXXXXX": the
// next start removes it beside each kept file, and nothing else (a young one a running lobby may
// still be writing, a link, the player's own files that merely look like temporaries). Of the
// unmarked form saves once left ("<file>.XXXXXX") only those of the saved logins go, in folders
// only the lobby keeps.
TEST_F(StartupPieces, TheTemporariesOfKilledSavesGoAtStart)
{
    namespace fs = std::filesystem;
    const std::string data = m_folder.Path() + "xdg-data", config = m_folder.Path() + "xdg-config";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const struct {
        std::string path;  // below the test's folder
        bool stale;  // written five minutes ago; else just now
        bool removed;
    } cases[] = {
        {"xdg-data/Orvane/7/local.dat.hall-save-aB3xY9", true, true},  // the first save, killed
        {"xdg-data/Orvane/7/local.dat.Pq7Rs1", true, true},  // the unmarked form, in the lobby's own folder
        {"xdg-config/Orvane/seal.key.Qw12Er", true, true},
        {"config/WindowSize.ini", true, false},
        {"config/WindowSize.ini.hall-save-Zz9Yy8", true, true},
        {"game/Sample/My_game_1_10001.hall-save-k3J9s2", true, true},
        {"xdg-data/Orvane/7/local.dat.hall-save-Mn4Bv6", false, false},  // young: maybe being written
        {"xdg-data/Orvane/7/local.dat.bak", true, false},  // another shape
        // The player's own files, named like the unmarked form beside files the lobby keeps.
        {"config/NoviceCard.ini", true, false},
        {"config/NoviceCard.ini.backup", true, false},
        {"config/versions.dat", true, false},
        {"config/versions.dat.before", true, false},
        {"game/Sample/Sample.so", true, false},
        {"game/Sample/Sample.so.old123", true, false},
        {"game/Sample/My_game_1_10001.k3J9s2", true, false},
    };
    for (const auto& c : cases) {
        const std::string file = m_folder.WriteFile(c.path, "x");
        if (c.stale)
            fs::last_write_time(file, old);
    }
    const std::string link = m_folder.Path() + "config/WindowSize.ini.hall-save-Ln4k5s";
    fs::create_symlink(m_folder.Path() + "config/WindowSize.ini", link);

    EXPECT_EQ(RemoveSaveLeftovers(m_folder.Path()), 5);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(m_folder.Path() + c.path), !c.removed) << c.path;
    EXPECT_TRUE(fs::is_symlink(link)) << "a link is left alone";
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
