// What a failing end-to-end test prints: the last lines of each program's output and log files
// (the logs turned from GBK), and the last frames the hall's servers heard.
#include "tools/testkit/LastLogged.h"
#include "tools/fixtures/LobbyInstall.h"
#include "tools/hallsim/SimLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The parent folders are made first, since an ofstream creates a file but no folder. Binary mode
// keeps the GBK bytes and line ends as given, and the temporary stream closes at the end of its
// statement, so the file is complete on return.
void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LastLoggedTest, TheLastLinesOfATextEachEndWithALineEnd)
{
    // A last line without a line end gets one ("a\nb\nc" with 2 gives "b\nc\n"), a count beyond
    // the lines gives them all, and an empty text stays empty.
    const struct {
        const char* text;
        int count;
        const char* tail;
    } cases[] = {{"", 3, ""},
                 {"a\nb\nc\n", 2, "b\nc\n"},
                 {"a\nb\nc", 2, "b\nc\n"},
                 {"a\nb\nc\n", 3, "a\nb\nc\n"},
                 {"a\nb\nc\n", 9, "a\nb\nc\n"},
                 {"a\nb\nc\n", 1, "c\n"}};
    for (const auto& c : cases)
        EXPECT_EQ(lastlogged::LastLines(c.text, c.count), c.tail) << c.text << " / " << c.count;
}

TEST(LastLoggedTest, GbkLogsReadInUtf8AndABrokenByteShowsAsAQuestionMark)
{
    EXPECT_EQ(lastlogged::FromGbk("\xc1\xac\xbd\xd3 ok"), reinterpret_cast<const char*>(u8"连接 ok"));
    // The literal is split because a hex escape takes every hex digit after it, and b is one.
    EXPECT_EQ(lastlogged::FromGbk("a\xff"
                                  "b"),
              "a?b");
}

// The lobby's standard error beside the program folder and the logs inside it, as the programs
// lay them out; other files (a word list, a page's text) are no log.
class LastLoggedInstallTest : public ::testing::Test {
protected:
    LobbyInstall m_lobby{HALL_DIR};
};

TEST_F(LastLoggedInstallTest, EachProgramsOutputAndLogsTailsComeInTheOrderOfTheirPaths)
{
    std::string lobbyLog, clientLog;
    for (int i = 1; i <= 40; ++i) {
        lobbyLog += "lobby line " + std::to_string(i) + "\n";
        clientLog += "\xd3\xce\xcf\xb7 " + std::to_string(i) + "\n";  // 游戏 in GBK
    }
    Write(m_lobby.Root() + "lobby.txt", "started\nCMainDlg shown\n");
    Write(m_lobby.Folder() + "log/2026-3/lobby_41_2026-3-1.log", lobbyLog);
    Write(m_lobby.Folder() + "game/log/2026-3/Parvio41_2026-3-1.log", clientLog);
    // It ends in .txt like lobby.txt but lies inside the program folder, so the ending alone must
    // not make a file count as output.
    Write(m_lobby.Folder() + "lexguard.txt", "not a log\n");

    const std::string printed = m_lobby.LastLogged();
    const size_t output = printed.find("lobby.txt (last lines)\nstarted\nCMainDlg shown\n");
    const size_t client = printed.find("Parvio41_2026-3-1.log (last lines)\n");
    const size_t lobby = printed.find("lobby_41_2026-3-1.log (last lines)\n");
    // Checked before the order: npos is the largest size_t, so a missing heading could otherwise
    // pass as a later one.
    ASSERT_NE(output, std::string::npos) << printed;
    ASSERT_NE(client, std::string::npos) << printed;
    ASSERT_NE(lobby, std::string::npos) << printed;
    EXPECT_LT(output, client);
    EXPECT_LT(client, lobby) << "game/ before log/";
    EXPECT_NE(printed.find(reinterpret_cast<const char*>(u8"游戏 40\n")), std::string::npos);
    EXPECT_NE(printed.find("lobby line 16\n"), std::string::npos) << "the last 25 lines";
    EXPECT_EQ(printed.find("lobby line 15\n"), std::string::npos) << "no more";
    EXPECT_EQ(printed.find("not a log"), std::string::npos);
    EXPECT_EQ(printed.find("the hall's servers"), std::string::npos) << "no hall started";
}

TEST_F(LastLoggedInstallTest, TheHallsServersTellTheLastFramesEachLinkHeard)
{
    std::string error;
    ASSERT_TRUE(m_lobby.Prepare(&error)) << error;
    auto link = hallsim::SimLink::Connect(m_lobby.Hall().LobbyPort(), m_lobby.Hall().Deployment().keys);
    ASSERT_TRUE(link && link->StartHandshake() && link->WaitKeyDone(kEventDeadlineMs));
    link->SendFrame(25010, "", 0);
    // The server hears the frame some time after it is sent, so the test waits for its count
    // before reading what was heard.
    ASSERT_TRUE(WaitUntil([&] { return m_lobby.Hall().Lobby().Role().Latest()->CountOf(25010) == 1; }));
    const std::string heard = m_lobby.HallLastHeard();
    EXPECT_NE(heard.find("lobby server, link 0, "), std::string::npos) << heard;
    EXPECT_NE(heard.find(" 25010\n"), std::string::npos) << heard;
    link->Drop();
    // The server notices the drop later too; the link stays listed, now marked closed.
    ASSERT_TRUE(WaitUntil([&] { return m_lobby.Hall().Lobby().Role().Latest()->IsClosed(); }));
    EXPECT_NE(m_lobby.HallLastHeard().find("lobby server, link 0 (closed), "), std::string::npos);
    EXPECT_NE(m_lobby.LastLogged().find("the hall's servers"), std::string::npos);
}

}  // namespace
