// The fixture of the two-lobby room tests: two Lobby programs on one real X display against one
// development hall, entering the sample game's first room from their game lists.
#pragma once

#include "tests/support/LobbyDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The game clients a lobby started (its child programs "Parvio").
inline std::vector<pid_t> GameClientsOf(pid_t lobby)
{
    std::vector<pid_t> clients;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.find("(Parvio)") == std::string::npos)
            continue;
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == lobby)
            clients.push_back(static_cast<pid_t>(std::atoi(line.c_str())));
    }
    return clients;
}

// Not thread-safe; one per test. Both lobbies are started by SetUp and sit at their login windows.
class TwoLobbyRoomTest : public ::testing::Test {
protected:
    static constexpr int32_t kRoom = 101;  // the sample game's first room

    static void SetUpTestSuite() { lobbyx::EnsureGuiApp(); }
    void SetUp() override
    {
        if (!lobbyx::CanDriveDisplay())
            GTEST_SKIP() << "no X display";
        std::string error;
        ASSERT_TRUE(m_first.Prepare(&error)) << error;
        ASSERT_TRUE(m_second.Prepare(&error, &m_first)) << error;
        ASSERT_TRUE(m_first.Start());
        ASSERT_TRUE(m_second.Start());
    }
    // The lobbies' game clients would outlive the lobbies, which are killed after the test.
    void TearDown() override
    {
        for (const LobbyInstall* lobby : {&m_first, &m_second})
            for (pid_t client : GameClientsOf(lobby->Pid()))
                kill(client, SIGKILL);
        if (HasFailure()) {
            m_first.Keep();
            m_second.Keep();
            std::printf("kept for a look: %s and %s\n", m_first.Root().c_str(), m_second.Root().c_str());
        }
    }

    // Enters the sample game's first room by a double click on its row of the game list; the room
    // page's shot once it shows its tables.
    QImage EnterRoom(const std::string& main, int players)
    {
        // Shots of X windows show what covers them: the window is in front once its list shows.
        lobbyx::XdoTool("windowactivate --sync " + main);
        const QPoint button = lobbyx::LobbyDriver::FirstEnterButton(lobbyx::WaitShot(
            main, [](const QImage& shot) { return lobbyx::LobbyDriver::FirstEnterButton(shot).x() >= 0; }));
        EXPECT_GE(button.x(), 0) << "no room in the game list";
        lobbyx::Click(main, 80, button.y() + 4, 2);
        WaitUntil([&] { return m_first.Hall().Rooms().Players(kRoom) == players; });
        return lobbyx::WaitShot(main, [](const QImage& shot) {
            return lobbyx::FirstPixel(shot, lobbyx::kSampleTableColour).x() >= 0;
        });
    }
    LobbyInstall m_first{HALL_DIR};
    LobbyInstall m_second{HALL_DIR};
};
