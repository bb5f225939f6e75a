// Two Lobby programs on one real X display against one development hall: the first player right
// clicks the second (seated at table 1) in the room's table view, the player menu opens, a rose is
// given with the keyboard, and the beans move in the hall and on both players' cards.
#include "TwoLobbyRoomTest.h"

#include "tools/devhall/RoomServices.h"

namespace {

using namespace lobbyx;

const QPoint kSecondSeat(162, 132);   // the middle of seat 1 in the sample table's cell (its table.ini)
const QRect kCard(4, 103, 364, 101);  // where the main window puts its player card

class RoomGiftEndToEndTest : public TwoLobbyRoomTest {
protected:
    int32_t Beans(int32_t numberid) { return m_first.Hall().Accounts().FindById(numberid)->coin3; }
};

TEST_F(RoomGiftEndToEndTest, ARightClickOnTheOtherPlayerOpensTheMenuAndARoseMovesBeansOnBothCards)
{
    LobbyDriver first(m_first), second(m_second);
    ASSERT_TRUE(first.WaitLogin()) << m_first.Output();
    ASSERT_TRUE(second.WaitLogin()) << m_second.Output();
    const std::string mainFirst = first.SignIn("player1", "hall123");
    ASSERT_FALSE(mainFirst.empty()) << m_first.Output();
    const std::string mainSecond = second.SignIn("player2", "hall456");
    ASSERT_FALSE(mainSecond.empty()) << m_second.Output();
    // The cards as the home page shows them; a room covers them.
    const std::string mains[2] = {mainFirst, mainSecond};
    QImage cardsBefore[2];
    for (int i = 0; i < 2; ++i) {
        XdoTool("windowactivate --sync " + mains[i]);
        QImage last;
        cardsBefore[i] = WaitShot(mains[i], [&](const QImage& s) {  // once the card holds still
            const bool still = s.copy(kCard) == last;
            last = s.copy(kCard);
            return still;
        }).copy(kCard);
    }
    const QPoint tableFirst = FirstPixel(EnterRoom(mainFirst, 1), kSampleTableColour);
    const QPoint tableSecond = FirstPixel(EnterRoom(mainSecond, 2), kSampleTableColour);
    ASSERT_GE(tableFirst.x(), 0) << "no table drawn";
    ASSERT_GE(tableSecond.x(), 0) << "no table drawn";

    // The second player sits at table 1; the first stays standing, so its menu offers gifts.
    Click(mainSecond, tableSecond.x() + kSecondSeat.x(), tableSecond.y() + kSecondSeat.y());
    ASSERT_TRUE(WaitUntil([&] {
        int32_t table = 0, seat = -1;
        return m_first.Hall().Rooms().SeatOf(kRoom, 10002, &table, &seat) && table == 1 && seat == 1;
    }));
    const int32_t before[2] = {Beans(10001), Beans(10002)};

    // The first player's table view shows the second at seat 1 once the seat's picture changed;
    // a right click there opens the player menu, a window of its own.
    XdoTool("windowactivate --sync " + mainFirst);
    const QImage empty = Grab(mainFirst);
    const QPoint seat = tableFirst + kSecondSeat;
    WaitShot(mainFirst, [&](const QImage& s) { return s.pixel(seat) != empty.pixel(seat); });
    const std::string menu = RightClickMenu(m_first.Pid(), mainFirst, seat);
    ASSERT_FALSE(menu.empty()) << "no player menu";
    const QImage menuShot = WaitShot(menu, [](const QImage& s) { return s.width() > 100 && qGray(s.pixel(s.width() / 2, 8)) > 150; });
    std::filesystem::create_directories(SHOTS_DIR);
    EXPECT_TRUE(menuShot.save(QString::fromStdString(std::string(SHOTS_DIR) + "/player-menu.png")));

    // From the top: the two copies, the profile, the gray whisper, the second's table, then the
    // flower submenu, whose first gift is the rose.
    XdoTool("key --delay 120 Down Down Down Down Down Down Right Return");
    const devhall::RoomGift& rose = devhall::RoomGifts()[0];
    ASSERT_TRUE(WaitUntil([&] { return Beans(10001) == before[0] - rose.price; })) << "no rose given";
    EXPECT_EQ(Beans(10002), before[1] + rose.price);

    // Both cards show their new balance on the home page (a room covers the card); its tab is the
    // first of the page tabs along the window's bottom.
    for (int i = 0; i < 2; ++i) {
        const QImage whole = Grab(mains[i]);
        whole.save(QString::fromStdString(std::string(SHOTS_DIR) + "/gift-room-" + std::to_string(i + 1) + ".png"));
        Click(mains[i], 40, whole.height() - 15);
        const QImage card =
            WaitShot(mains[i], [&](const QImage& s) { return s.copy(kCard) != cardsBefore[i]; }).copy(kCard);
        EXPECT_NE(card, cardsBefore[i]) << "card " << i;
        EXPECT_TRUE(card.save(QString::fromStdString(std::string(SHOTS_DIR) + "/gift-card-" + std::to_string(i + 1) + ".png")));
    }
}

}  // namespace
