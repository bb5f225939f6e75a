// Two Lobby programs on one real X display against one development hall: the first player right
// clicks the second (seated at table 1) in the room's table view, the player menu opens, a flower
// is given with the keyboard, and the beans move in the hall and on both players' cards.
// DRAFT, not built yet: see the closing note.
#include "tests/support/LobbyDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace lobbyx;

constexpr int32_t kRoom = 101;
const QPoint kSeatPoint[2] = {{53, 66}, {162, 132}};  // the sample table's seats (as the seats test)
const QRect kCard(4, 103, 364, 101);                 // the main window's player card

class RoomGiftEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "gift_e2e_test";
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
    LobbyInstall m_first{HALL_DIR};
    LobbyInstall m_second{HALL_DIR};
};

TEST_F(RoomGiftEndToEndTest, ARightClickOpensTheMenuAndAFlowerMovesBeansOnBothCards)
{
    LobbyDriver first(m_first), second(m_second);
    ASSERT_TRUE(first.WaitLogin());
    ASSERT_TRUE(second.WaitLogin());
    const std::string mainFirst = first.SignIn("player1", "hall123");
    const std::string mainSecond = second.SignIn("player2", "hall456");
    ASSERT_FALSE(mainFirst.empty());
    ASSERT_FALSE(mainSecond.empty());
    // Both enter the sample game's first room (double click on its row), the second sits at table 1.
    for (const std::string& main : {mainSecond, mainFirst}) {
        XdoTool("windowactivate --sync " + main);
        const QPoint button = LobbyDriver::FirstEnterButton(Grab(main));
        Click(main, 80, button.y() + 4, 2);
    }
    const QImage roomSecond = WaitShot(mainSecond, [](const QImage& s) { return FirstPixel(s, kSampleTableColour).x() >= 0; });
    const QPoint tableSecond = FirstPixel(roomSecond, kSampleTableColour);
    Click(mainSecond, tableSecond.x() + kSeatPoint[1].x(), tableSecond.y() + kSeatPoint[1].y());
    devhall::DevHall& hall = m_first.Hall();
    const int32_t before[2] = {hall.Accounts().FindById(10001)->coin3, hall.Accounts().FindById(10002)->coin3};
    const QImage cardsBefore[2] = {Grab(mainFirst).copy(kCard), Grab(mainSecond).copy(kCard)};

    // The right click on the seated player opens the menu; Down six times reaches the flowers.
    const QImage roomFirst = WaitShot(mainFirst, [](const QImage& s) { return FirstPixel(s, kSampleTableColour).x() >= 0; });
    const QPoint tableFirst = FirstPixel(roomFirst, kSampleTableColour);
    XdoTool("windowactivate --sync " + mainFirst);
    XdoTool("mousemove --sync --window " + mainFirst + " " + std::to_string(tableFirst.x() + kSeatPoint[1].x()) + " " +
            std::to_string(tableFirst.y() + kSeatPoint[1].y()) + " click 3");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // TODO: wait on the popup window instead
    const QImage menu = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    std::filesystem::create_directories(SHOTS_DIR);
    EXPECT_TRUE(menu.save(QString::fromStdString(std::string(SHOTS_DIR) + "/player-menu.png")));
    XdoTool("key --delay 80 Down Down Down Down Down Down Right Return");

    const devhall::RoomGift& rose = devhall::RoomGifts()[0];
    const auto moved = [&] { return hall.Accounts().FindById(10001)->coin3 == before[0] - rose.price; };
    for (int i = 0; i < 300 && !moved(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(moved());
    EXPECT_EQ(hall.Accounts().FindById(10002)->coin3, before[1] + rose.price);
    // Both cards show their new balance.
    EXPECT_NE(WaitShot(mainFirst, [&](const QImage& s) { return s.copy(kCard) != cardsBefore[0]; }).copy(kCard), cardsBefore[0]);
    EXPECT_NE(WaitShot(mainSecond, [&](const QImage& s) { return s.copy(kCard) != cardsBefore[1]; }).copy(kCard), cardsBefore[1]);
}

}  // namespace
