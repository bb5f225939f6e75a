// Two Lobby programs on one real X display against one development hall: both players enter the
// same room from the game list and sit at table 1 by clicking seats, and each sees the other seated.
#include "tests/support/LobbyDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace lobbyx;

constexpr int32_t kRoom = 101;  // the sample game's first room

// The middle of each seat's click area in the sample game's table cell (its table.ini).
const QPoint kSeatPoint[2] = {{53, 66}, {162, 132}};
const QRect kSeatArea[2] = {{14, 18, 78, 96}, {124, 60, 76, 144}};

// The top left corner of the first table cell of the shot, or (-1, -1).
QPoint FirstTable(const QImage& shot)
{
    return FirstPixel(shot, kSampleTableColour);
}

// Pixels of the seat's area that differ between two shots of the table at corner.
int Changed(const QImage& before, const QImage& after, QPoint corner, int seat)
{
    const QRect area = kSeatArea[seat].translated(corner);
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    return changed;
}

class RoomSeatsEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "room_e2e_test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !std::filesystem::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "no X display";
        std::string error;
        ASSERT_TRUE(m_first.Prepare(&error)) << error;
        ASSERT_TRUE(m_second.Prepare(&error, &m_first)) << error;
        ASSERT_TRUE(m_first.Start());
        ASSERT_TRUE(m_second.Start());
    }
    void TearDown() override
    {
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
        XdoTool("windowactivate --sync " + main);  // shots of X windows show what covers them
        const QPoint button = LobbyDriver::FirstEnterButton(Grab(main));
        EXPECT_GE(button.x(), 0) << "no room in the game list";
        Click(main, 80, button.y() + 4, 2);
        WaitUntil([&] { return m_first.Hall().Rooms().Players(kRoom) == players; });
        return WaitShot(main, [](const QImage& shot) { return FirstTable(shot).x() >= 0; });
    }
    template <typename Done>
    static bool WaitUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    }
    bool Seated(int32_t numberid, int32_t seat)
    {
        return WaitUntil([&] {
            int32_t table = 0, held = -1;
            return m_first.Hall().Rooms().SeatOf(kRoom, numberid, &table, &held) && table == 1 && held == seat;
        });
    }
    // The room page in front (a started game client may cover it) once both seats show players.
    QImage BothSeated(const std::string& main, const QImage& empty, QPoint table)
    {
        XdoTool("windowactivate --sync " + main);
        return WaitShot(main, [&](const QImage& shot) {
            return Changed(empty, shot, table, 0) > 400 && Changed(empty, shot, table, 1) > 400;
        });
    }

    LobbyInstall m_first{HALL_DIR};
    LobbyInstall m_second{HALL_DIR};
};

TEST_F(RoomSeatsEndToEndTest, TwoPlayersEnterOneRoomAndSitAtTableOneAndEachSeesTheOther)
{
    LobbyDriver first(m_first), second(m_second);
    ASSERT_TRUE(first.WaitLogin()) << m_first.Output();
    ASSERT_TRUE(second.WaitLogin()) << m_second.Output();
    const std::string mainFirst = first.SignIn("player1", "hall123");
    ASSERT_FALSE(mainFirst.empty()) << m_first.Output();
    const std::string mainSecond = second.SignIn("player2", "hall456");
    ASSERT_FALSE(mainSecond.empty()) << m_second.Output();

    const QImage emptyFirst = EnterRoom(mainFirst, 1);
    const QImage emptySecond = EnterRoom(mainSecond, 2);
    const QPoint tableFirst = FirstTable(emptyFirst), tableSecond = FirstTable(emptySecond);
    ASSERT_GE(tableFirst.x(), 0) << "no table drawn";
    ASSERT_GE(tableSecond.x(), 0) << "no table drawn";

    Click(mainFirst, tableFirst.x() + kSeatPoint[0].x(), tableFirst.y() + kSeatPoint[0].y());
    ASSERT_TRUE(Seated(10001, 0));
    Click(mainSecond, tableSecond.x() + kSeatPoint[1].x(), tableSecond.y() + kSeatPoint[1].y());
    ASSERT_TRUE(Seated(10002, 1));

    const QImage seatedSecond = BothSeated(mainSecond, emptySecond, tableSecond);
    EXPECT_GT(Changed(emptySecond, seatedSecond, tableSecond, 0), 400) << "the first player at seat 0";
    EXPECT_GT(Changed(emptySecond, seatedSecond, tableSecond, 1), 400) << "the second player at seat 1";
    const QImage seatedFirst = BothSeated(mainFirst, emptyFirst, tableFirst);
    EXPECT_GT(Changed(emptyFirst, seatedFirst, tableFirst, 0), 400);
    EXPECT_GT(Changed(emptyFirst, seatedFirst, tableFirst, 1), 400);
    std::filesystem::create_directories(SHOTS_DIR);
    EXPECT_TRUE(seatedFirst.save(QString::fromStdString(std::string(SHOTS_DIR) + "/two-players-at-table-1.png")));
}

}  // namespace
