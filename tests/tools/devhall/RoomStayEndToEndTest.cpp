// Two Lobby programs on one real X display against one development hall, the sample rooms' stand-up
// time scaled down to seconds: a round outlasts it with both players still seated (the hall tells
// the lobbies when a round starts and ends, and they stop and start their count-down); and entering
// a room leaves the player's own values as the account holds them: the card's coins and picture,
// the bank (a withdrawal with the bank's initial password) and the flowers (an exchange).
#include "MainWindowView.h"
#include "TwoLobbyRoomTest.h"
#include "tests/support/SampleBoard.h"

#include "tools/devhall/DevHall.h"

namespace {

using namespace lobbyx;

// Longer than two game clients take to start on a loaded machine: the count-down runs from the
// first player's sitting down until the round starts. Under the thread checker a game client's start
// took 20-25 s alone and up to 3 minutes on a machine with five to ten times more runnable threads
// than processors.
constexpr int kStandUpSeconds = kSanitizerSlowdown > 1 ? 300 : 30;
// What a lobby logs as it starts and stops its count-down to standing an idle player up.
const char* const kCountdownStarted = reinterpret_cast<const char*>(u8"启动自动弹起计时器");
const char* const kCountdownStopped = reinterpret_cast<const char*>(u8"关闭自动弹起计时器");
const std::string kBankTitle = reinterpret_cast<const char*>(u8"银行（初始密码为580247）");
const std::string kFlowerTitle = reinterpret_cast<const char*>(u8"魅力兑换");
// The bank's pages start 2 pixels below its 28-pixel tabs in its content at (3, 30).
constexpr int kPageLeft = 3, kPageTop = 30 + 28 + 2;
class RoomStayEndToEndTest : public TwoLobbyRoomTest {
protected:
    // The sample game's first room stands idle players up after kStandUpSeconds.
    void SetUpLobbies() override
    {
        ASSERT_NO_FATAL_FAILURE(SetStandUpTime(kStandUpSeconds));
        TwoLobbyRoomTest::SetUpLobbies();
    }

    // How many times the lobby has logged the line (UTF-8).
    int Logged(int seat, const char* line)
    {
        const std::string output = Lobby(seat).Output();
        int count = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
            ++count;
        return count;
    }

    // Whether the hall has both players at their seats of table 1 now.
    bool BothSeated()
    {
        for (int seat = 0; seat < 2; ++seat) {
            int32_t table = 0, held = -1;
            if (!m_first.Hall().Rooms().SeatOf(kRoom, 10001 + seat, &table, &held) || table != kTable || held != seat)
                return false;
        }
        return true;
    }
};

// The lobbies stand a seated player up once its table has not started a round for the stand-up
// time: a round's start stops their count-down (each logs it), so the round runs past that time
// with both players seated; its end starts the count-down again.
TEST_F(RoomStayEndToEndTest, ARoundOutlastsTheStandUpTime)
{
    std::string mains[2];
    ASSERT_NO_FATAL_FAILURE(SignInBoth(&mains[0], &mains[1]));
    const QImage rooms[2] = {EnterRoom(mains[0], 1), EnterRoom(mains[1], 2)};
    std::chrono::steady_clock::time_point sat;
    for (int seat = 0; seat < 2; ++seat) {
        const QPoint table = FirstTable(rooms[seat]);
        ASSERT_GE(table.x(), 0) << "no table drawn";
        ASSERT_TRUE(SitByClick(mains[seat], table + kSeatPoint[seat], 10001 + seat, seat));
        if (seat == 0)
            sat = std::chrono::steady_clock::now();
    }
    std::string tables[2];
    for (int seat = 0; seat < 2; ++seat) {
        tables[seat] = TableWindow(seat);
        ASSERT_FALSE(tables[seat].empty()) << "no game client for seat " << seat;
        ToItsSide(tables[seat], seat);
    }
    hallsim::SampleGameRole& game = m_first.Hall().SampleGame();
    const bool began = WaitUntil([&] { return game.Rounds(kRoom, kTable) == 1; });
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - sat);
    ASSERT_TRUE(began) << "no round " << took.count() << " s after the first player sat down";
    ASSERT_LT(took.count(), kStandUpSeconds)
        << "the round started " << took.count() << " s after the first player sat down: the game clients came "
        << "after the stand-up time";
    // Each lobby stops its count-down while both still sit: a lobby that counted on would log the
    // same line only as the hall stood its player up.
    for (int seat = 0; seat < 2; ++seat)
        ASSERT_TRUE(WaitUntil([&] { return Logged(seat, kCountdownStopped) == 1; }))
            << "lobby " << seat << " kept counting down";
    ASSERT_TRUE(BothSeated() && game.WaitResult(kRoom, 0, kTable) == -1)
        << "the count-down stopped only as a player was stood up";

    // Past the stand-up time from the first player's sitting down, both still sit and the round
    // still runs.
    bool stayed = true;
    while (stayed && std::chrono::steady_clock::now() - sat < std::chrono::seconds(kStandUpSeconds + 5)) {
        stayed = BothSeated() && game.WaitResult(kRoom, 0, kTable) == -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(stayed) << "a player was stood up in the middle of the round";
    SaveScreen("round-outlasts-stand-up-time.png");

    // The second player resigns with the board's button: both still sit, and both lobbies count
    // down again.
    const int counting[2] = {Logged(0, kCountdownStarted), Logged(1, kCountdownStarted)};
    Activate(tables[1]);
    QImage asks;
    ASSERT_TRUE(Resign(tables[1], &asks)) << "the resign was not taken";
    Save(asks, "resign-asks.png");
    EXPECT_EQ(game.WaitResult(kRoom, kWaitMs, kTable), 0) << "the second player resigned";
    EXPECT_TRUE(BothSeated());
    for (int seat = 0; seat < 2; ++seat)
        EXPECT_TRUE(WaitUntil([&] { return Logged(seat, kCountdownStarted) > counting[seat]; }))
            << "lobby " << seat << " does not count down after the round";
}

// Entering a room leaves the player's card, bank and flowers as the account holds them: the
// card's coins and picture stay, the bank's withdrawal takes the bank's initial password, and the
// flowers go to the exchange.
TEST_F(RoomStayEndToEndTest, EnteringARoomKeepsTheCardsCoinsTheBankAndTheFlowers)
{
    std::string mainFirst, mainSecond;
    ASSERT_NO_FATAL_FAILURE(SignInBoth(&mainFirst, &mainSecond));
    const devhall::Account before = *m_first.Hall().Accounts().FindById(10001);
    const QImage coins = ExpectedCardCoins(m_first.Folder(), before.coin2);
    Activate(mainFirst);
    const QImage home = WaitShot(mainFirst, [&](const QImage& shot) { return CardShowsCoins(shot, coins); });
    ASSERT_TRUE(CardShowsCoins(home, coins)) << "the card shows the account's coins";
    const QImage avatar = CardAvatar(WaitStill(mainFirst));

    const QImage room = EnterRoom(mainFirst, 1);
    EnterRoom(mainSecond, 2);
    ASSERT_GE(FirstTable(room).x(), 0) << "no table drawn";
    ASSERT_TRUE(TurnToPage(mainFirst, false)) << "the home page";
    const QImage after = WaitShot(mainFirst, [&](const QImage& shot) { return CardShowsCoins(shot, coins); });
    Save(after.copy(kPlayerCard), "card-in-a-room.png");
    EXPECT_TRUE(CardShowsCoins(after, coins)) << "entering the room kept the card's coins";
    EXPECT_EQ(CardAvatar(WaitStill(mainFirst)), avatar) << "and its picture";

    // The bank: the second of the four buttons at the top right (charge, mall, bank from the right).
    int right = 50;
    for (const char* picture : {"fc-charge.bmp", "fc-mall.bmp"})
        right += QImage(QString::fromStdString(m_first.Folder() + "resource/" + picture)).width() / 4 + 5;
    const QImage bankButton(QString::fromStdString(m_first.Folder() + "resource/fc-bank.bmp"));
    const std::string bank = ClickForWindow(m_first.Pid(), mainFirst, after.width() - right - bankButton.width() / 8,
                                            28 + bankButton.height() / 2, kBankTitle);
    ASSERT_FALSE(bank.empty()) << m_first.Output();
    WaitStill(bank);
    const auto typeInPage = [&](int x, int y, const std::string& text) {
        Activate(bank);
        if (!WaitForFocus(bank) || !ClickAt(bank, kPageLeft + x + 20, kPageTop + y + 8))
            return false;
        XdoTool("key --delay 30 ctrl+a BackSpace");
        XdoTool("type --delay 30 '" + text + "'");
        return true;
    };
    ASSERT_TRUE(typeInPage(157, 78, "1000"));
    ASSERT_TRUE(typeInPage(157, 106, devhall::kInitialBankPassword));
    Shot(bank, "bank-in-a-room.png");
    // The click on OK is seen to arrive: one lost on a loaded display would leave the bank waiting.
    Activate(bank);
    ASSERT_TRUE(ClickAt(bank, kPageLeft + 140 + 45, kPageTop + 195 + 14));
    ASSERT_TRUE(WaitUntil([&] {
        return m_first.Hall().Accounts().FindById(10001)->bankcoin3 == before.bankcoin3 - 1000;
    })) << "no withdrawal";
    ASSERT_TRUE(ConfirmMessage("bank-withdrawal-in-a-room.png"));
    Click(bank, Grab(bank).width() - 12, 12);  // its close box

    // The flower exchange: a button of the room's title band; its first row offers every flower.
    ASSERT_TRUE(TurnToPage(mainFirst, true)) << "the room's page";
    const QImage strip(QString::fromStdString(m_first.Folder() + "resource/Room/btn_flowerexchange.bmp"));
    const QImage roomAgain = WaitShot(mainFirst,
                                      [&](const QImage& shot) { return FindStripButton(shot, strip).x() >= 0; });
    const QPoint flowerButton = FindStripButton(roomAgain, strip);
    ASSERT_GE(flowerButton.x(), 0) << "no flower button";
    const std::string flowers = ClickForWindow(m_first.Pid(), mainFirst, flowerButton.x(), flowerButton.y(),
                                               kFlowerTitle);
    ASSERT_FALSE(flowers.empty()) << "no flower exchange";
    Shot(flowers, "flowers-in-a-room.png");
    Activate(flowers);
    ASSERT_TRUE(WaitForFocus(flowers));
    XdoTool("key Return");
    ASSERT_TRUE(ConfirmMessage("flowers-exchange-asked.png")) << "the exchange asked nothing: no flowers";
    ASSERT_TRUE(WaitUntil([&] { return m_first.Hall().Accounts().FindById(10001)->flowers == 0; }))
        << "the hall got no exchange";
    EXPECT_EQ(m_first.Hall().Accounts().FindById(10001)->coin3, before.coin3 + 1000 + before.flowers * 800);
    EXPECT_TRUE(ConfirmMessage("flowers-exchanged.png"));
}

}  // namespace
