// The base of the end-to-end tests that drive Lobby programs on the test's X display: the display
// check, the programs' installs made ready and started, shots saved, and when a test fails, what
// each program last logged printed and the folders kept.
#pragma once

#include "tools/testkit/LobbyDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// Not thread-safe; one per test. SetUp skips the test without a display, prepares each install
// (the first one's hall serves the others) and then runs SetUpLobbies.
class LobbyDisplayTest : public ::testing::Test {
protected:
    static constexpr int32_t kRoom = 101;  // the sample game's first room
    static constexpr int kEnterAnswerMs = 10000;  // a taken double click reaches the hall within it

    // The installs are members of the derived fixture, reached only once they exist (from SetUp
    // on); shots go to the folder.
    LobbyDisplayTest(std::initializer_list<LobbyInstall*> lobbies, std::string shots)
        : m_lobbies(lobbies), m_shots(std::move(shots))
    {
        for (LobbyInstall* lobby : m_lobbies)
            m_drivers.emplace_back(*lobby);
    }

    static void SetUpTestSuite() { lobbyx::EnsureGuiApp(); }
    void SetUp() override
    {
        if (!lobbyx::CanDriveDisplay())
            GTEST_SKIP() << "no X display";
        std::string error;
        for (LobbyInstall* lobby : m_lobbies)
            ASSERT_TRUE(lobby->Prepare(&error, lobby == m_lobbies.front() ? nullptr : m_lobbies.front())) << error;
        ASSERT_NO_FATAL_FAILURE(SetUpLobbies());
    }
    // What follows once the installs are ready: by default each lobby is started and its login
    // window waited for.
    virtual void SetUpLobbies()
    {
        for (LobbyInstall* lobby : m_lobbies)
            ASSERT_TRUE(lobby->Start());
        for (size_t i = 0; i < m_lobbies.size(); ++i)
            ASSERT_TRUE(m_drivers[i].WaitLogin()) << m_lobbies[i]->Output();
    }
    // True once the hall's server has received the index-th frame of the id on its latest link
    // (copied to *frame when given), waited for as WaitUntil waits.
    static bool Heard(hallsim::HallRole& server, int id, hallsim::Frame* frame = nullptr, int index = 0)
    {
        return WaitUntil([&] { return server.WaitFor(id, 0, frame, index); });
    }
    // The driver of the install of that place in the fixture's list.
    lobbyx::LobbyDriver& Driver(size_t lobby = 0) { return m_drivers[lobby]; }

    // Enters the sample game's first room by a double click on its row of the main window's game
    // list, until the hall counts the players in the room; the room page's shot once it shows its
    // tables. A list still being laid out (just back from a room) can lose the double click: it is
    // made again, each time after a span long enough for the hall to count one that was taken.
    // The list shows once the window has an enter button and no room page: a room page left a
    // moment ago is still drawn after the hall has let the player go, and a seated player's green
    // coat there passes for a button.
    QImage EnterRoom(const std::string& main, int players)
    {
        const auto entered = [&] { return m_lobbies.front()->Hall().Rooms().Players(kRoom) == players; };
        const auto listShows = [](const QImage& shot) {
            return lobbyx::LobbyDriver::FirstEnterButton(shot).x() >= 0 &&
                lobbyx::FirstPixel(shot, lobbyx::kSampleTableColour).x() < 0;
        };
        EventDeadline deadline;
        bool clicked = false;
        do {
            // Shots of X windows show what covers them: the window is in front once its list shows.
            lobbyx::Activate(main);
            const QImage list = lobbyx::WaitShot(main,
                                                 [&](const QImage& shot) { return listShows(shot) || entered(); });
            if (listShows(list) && !entered()) {
                lobbyx::Click(main, 80, lobbyx::LobbyDriver::FirstEnterButton(list).y() + 4, 2);
                clicked = true;
            }
        } while (!WaitUntil(entered, kEnterAnswerMs) && !deadline.Passed());
        EXPECT_TRUE(clicked) << "no room in the game list";
        EXPECT_TRUE(entered()) << "not in the room";
        return lobbyx::WaitShot(
            main, [](const QImage& shot) { return lobbyx::FirstPixel(shot, lobbyx::kSampleTableColour).x() >= 0; });
    }
    void TearDown() override
    {
        if (!HasFailure())
            return;
        for (LobbyInstall* lobby : m_lobbies) {
            lobby->Keep();
            std::printf("kept for a look: %s\n%s", lobby->Root().c_str(), lobby->LastLogged().c_str());
        }
        std::fflush(stdout);
    }

    // The shot in the fixture's folder of shots, or in the folder named.
    void Save(const QImage& shot, const std::string& name, const std::string& folder = {}) const
    {
        const std::string& into = folder.empty() ? m_shots : folder;
        std::filesystem::create_directories(into);
        EXPECT_TRUE(shot.save(QString::fromStdString(into + "/" + name))) << name;
    }
    // The whole screen, saved: what a failing step left on it.
    void SaveScreen(const std::string& name) const
    {
        Save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), name);
    }
    // The window once whatever it was drawing has finished, saved.
    QImage Shot(const std::string& window, const std::string& name) const
    {
        const QImage shot = lobbyx::WaitStill(window);
        Save(shot, name);
        return shot;
    }
    // Answers the first lobby's message box with OK once it is drawn, after saving it; false when
    // no box came or it stayed.
    bool ConfirmMessage(const std::string& shotName) const
    {
        const pid_t lobby = m_lobbies.front()->Pid();
        QImage shown;
        const std::string box = lobbyx::WaitMessageBox(lobby, &shown);
        if (box.empty())
            return false;
        Save(shown, shotName);
        return lobbyx::AnswerMessageBox(lobby, box, shown);
    }

private:
    const std::vector<LobbyInstall*> m_lobbies;
    std::vector<lobbyx::LobbyDriver> m_drivers;  // one per install, in their order
    const std::string m_shots;
};
