// The sample game module as the game client loads it: its button at the end of a round and at the
// start of the next, pressed and double-clicked, and its table in a match.
#include "modules/include/GameModule.h"
#include "modules/samplegame/BoardWnd.h"
#include "modules/samplegame/SampleProtocol.h"
#include "tools/testkit/WinTestApp.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <vector>

namespace {

// The module's bytes for the server, in order; the rest of the frame does nothing.
class RecordingFrame : public IGameFrame {
public:
    void CloseGame() override {}
    void SendGameData(const void* data, unsigned len) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.emplace_back(bytes, bytes + len);
    }
    void OnUpDatePlayerGameInfo(int, gamemodule::PlayerGameInfo) override {}
    void SendPlayerAct() override {}
    // The game's tips for the chat: the text of each (after the tag and two numbers).
    void OnData(int, const char* data, int len) override
    {
        if (len > 10)
            tips.emplace_back(data + 11, static_cast<size_t>(static_cast<uint8_t>(data[10])));
    }
    int PlaySound(const std::string&, int) override { return 0; }
    int PlaySoundList(const std::list<std::string>&, int) override { return 0; }
    bool StopAllSounds() override { return false; }
    BOOL FlashWindow(BOOL) override { return FALSE; }

    std::vector<std::vector<uint8_t>> sent;
    std::vector<std::string> tips;
};

// The board's layout, as its window draws it: the button at the right end of the status line.
constexpr int kBoardWidth = 400, kBoardHeight = 400;
constexpr int kButtonX = kBoardWidth - 8 - 84 / 2, kButtonY = (8 + 36) / 2;

class SampleGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        m_module = dlopen(SAMPLE_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << dlerror();
        m_create = reinterpret_cast<CreateGameWndFn>(dlsym(m_module, "CreateGameWnd"));
        m_destroy = reinterpret_cast<DestroyGameWndFn>(dlsym(m_module, "DestroyGameWnd"));
        ASSERT_TRUE(m_create && m_destroy);
        ASSERT_TRUE(
            m_table.CreateEx(0, nullptr, "table", WS_POPUP, CRect(0, 0, kBoardWidth, kBoardHeight), nullptr, 0));
    }
    void TearDown() override
    {
        if (m_game) {
            m_game->Close();
            m_destroy(m_game);
        }
        m_table.DestroyWindow();
        if (m_module)
            dlclose(m_module);
    }

    void Open(int playmode)
    {
        m_game = m_create(&m_table, &m_frame);
        m_game->Init(3, playmode, "Sample");
        m_game->MoveWindow(0, 0, kBoardWidth, kBoardHeight);
    }
    void Server(std::vector<uint8_t> bytes) { m_game->OnGameData(bytes.data(), static_cast<int>(bytes.size())); }
    // The board window the module made in the table window.
    CWnd* Board() { return m_table.GetDlgItem(1); }
    void Press(UINT message) { Board()->SendMessage(message, MK_LBUTTON, MAKELPARAM(kButtonX, kButtonY)); }
    std::string Status()
    {
        std::string status;
        Board()->GetWindowText(status);
        return status;
    }
    // The kinds of the module's messages to the server, in order.
    std::vector<uint8_t> SentKinds() const
    {
        std::vector<uint8_t> kinds;
        for (const auto& bytes : m_frame.sent)
            kinds.push_back(bytes.empty() ? 0 : bytes[0]);
        return kinds;
    }

    void* m_module = nullptr;
    CreateGameWndFn m_create = nullptr;
    DestroyGameWndFn m_destroy = nullptr;
    CWnd m_table;
    RecordingFrame m_frame;
    IGameWnd* m_game = nullptr;
};

// A round of a room ends; the player double-clicks "再来一局", and the next round starts between the
// two presses (the other player had asked already). The second press lands on "认输".
TEST_F(SampleGameTest, ADoubleClickOnTheNextRoundButtonNeverResignsTheRoundItStarted)
{
    Open(2);
    ASSERT_NE(Board(), nullptr);
    Server({sample::kSeat, 0});
    Server({sample::kEnd, 1, sample::kPlayedOut});
    Press(WM_LBUTTONDOWN);  // 再来一局
    Server({sample::kSeat, 1});  // the next round: the button says 认输
    Press(WM_LBUTTONDBLCLK);  // the double click's second press
    EXPECT_EQ(SentKinds(), (std::vector<uint8_t>{sample::kAgain}));

    // Resigning costs the round: a press on 认输 asks (the button says 确认认输), the second press of
    // a double click does not answer, a press of its own on the asking button resigns.
    Press(WM_LBUTTONDOWN);
    Press(WM_LBUTTONDBLCLK);
    EXPECT_EQ(SentKinds(), (std::vector<uint8_t>{sample::kAgain}));
    Press(WM_LBUTTONDOWN);
    EXPECT_EQ(SentKinds(), (std::vector<uint8_t>{sample::kAgain, sample::kResign}));
    // The next round asks again.
    Server({sample::kEnd, 0, sample::kResigned});
    Server({sample::kSeat, 1});
    Press(WM_LBUTTONDOWN);
    EXPECT_EQ(SentKinds(), (std::vector<uint8_t>{sample::kAgain, sample::kResign}));
}

// The resign button's question ("确认认输") lasts until the next move, the player's own or the other's,
// or for a few seconds: a later press asks again instead of resigning, and the status line says
// again what it said.
TEST_F(SampleGameTest, TheResignQuestionEndsAtTheNextMoveOrWhenItsTimeIsUp)
{
    Open(2);
    Server({sample::kSeat, 0});  // X, the first to move
    const std::string asks = "再点一次确认认输，本局判负，输100欢乐豆";
    Press(WM_LBUTTONDOWN);
    ASSERT_EQ(Status(), asks);
    Board()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kBoardWidth / 2, kBoardHeight / 2 + 20));
    EXPECT_EQ(SentKinds(), (std::vector<uint8_t>{sample::kMove}));
    EXPECT_EQ(Status(), "你执 X，先走") << "the own move ends the question";
    Server({sample::kBoard, 4, 0, 1});

    Press(WM_LBUTTONDOWN);
    ASSERT_EQ(Status(), asks);
    Server({sample::kBoard, 0, 1, 0});
    EXPECT_EQ(Status(), "轮到你了") << "the other's move ends the question";
    Press(WM_LBUTTONDOWN);
    ASSERT_EQ(Status(), asks) << "a press after the move asks again";
    Board()->SendMessage(WM_TIMER, CBoardWnd::kTimeoutTimer, 0);
    EXPECT_EQ(Status(), "轮到你了") << "the question's time ends it";
    EXPECT_EQ(SentKinds(), (std::vector<uint8_t>{sample::kMove})) << "nothing resigned";

    // A press on the standing question resigns, and the button goes until the round's end.
    Press(WM_LBUTTONDOWN);
    Press(WM_LBUTTONDOWN);
    EXPECT_EQ(SentKinds(), (std::vector<uint8_t>{sample::kMove, sample::kResign}));
    EXPECT_EQ(Status(), "已认输，等待本局结束...");
    Press(WM_LBUTTONDOWN);
    EXPECT_EQ(SentKinds(), (std::vector<uint8_t>{sample::kMove, sample::kResign})) << "resigned once";
}

// A room's table plays for the stake and says so in the chat; a match's table plays for nothing
// but its places, and a match called off before its first round says so on the board.
TEST_F(SampleGameTest, OnlyARoomsTableTellsOfTheStakeAndACalledOffMatchStopsWaiting)
{
    const std::string stake = "每局输赢100欢乐豆，认输或离开判负。";
    Open(2);
    EXPECT_EQ(m_frame.tips, std::vector<std::string>{stake});
    m_game->Close();
    m_destroy(m_game);
    m_frame.tips.clear();
    Open(0);
    EXPECT_TRUE(m_frame.tips.empty());
    std::string status;
    Board()->GetWindowText(status);
    EXPECT_EQ(status, "等待比赛开始...");
    m_game->OnChatMsg(0x8000, "报名人数不足，本场比赛取消。");  // the match's chat line is not for the board
    Board()->GetWindowText(status);
    EXPECT_EQ(status, "等待比赛开始...");
    m_game->OnChatMsg(0x400, "报名人数不足，本场比赛取消。");
    Board()->GetWindowText(status);
    EXPECT_EQ(status, "报名人数不足，本场比赛取消。");
}

// In a match the hall starts every round itself: the board waits for the match, and a round's end
// offers no next round.
TEST_F(SampleGameTest, AMatchTableWaitsForTheMatchAndOffersNoNextRound)
{
    Open(0);
    Server({sample::kSeat, 0});
    Server({sample::kEnd, 2, sample::kPlayedOut});
    Press(WM_LBUTTONDOWN);
    EXPECT_TRUE(m_frame.sent.empty());

    // A room's table offers it.
    m_game->Close();
    m_destroy(m_game);
    Open(2);
    Server({sample::kSeat, 0});
    Server({sample::kEnd, 2, sample::kPlayedOut});
    Press(WM_LBUTTONDOWN);
    EXPECT_EQ(SentKinds(), (std::vector<uint8_t>{sample::kAgain}));
}

}  // namespace
