// Two Lobby programs on one real X display against one development hall: the first player right
// clicks the second (seated at table 1) in the room's table view, the player menu opens, a rose is
// given from its flower submenu, and the beans move in the hall and on both players' cards.
#include "TwoLobbyRoomTest.h"

#include "tools/devhall/RoomServices.h"

namespace {

using namespace lobbyx;

const QRect kCard(4, 103, 364, 101);  // where the main window puts its player card

class RoomGiftEndToEndTest : public TwoLobbyRoomTest {
protected:
    int32_t Beans(int32_t numberid) { return m_first.Hall().Accounts().FindById(numberid)->coin3; }
};

TEST_F(RoomGiftEndToEndTest, ARightClickOnTheOtherPlayerOpensTheMenuAndARoseMovesBeansOnBothCards)
{
    std::string mainFirst, mainSecond;
    ASSERT_NO_FATAL_FAILURE(SignInBoth(&mainFirst, &mainSecond));
    // The cards as the home page shows them; a room covers them.
    const std::string mains[2] = {mainFirst, mainSecond};
    QImage cardsBefore[2];
    for (int i = 0; i < 2; ++i) {
        Activate(mains[i]);
        QImage last;
        cardsBefore[i] = WaitShot(mains[i],
                                  [&](const QImage& s) {  // once the card holds still
                                      const bool still = s.copy(kCard) == last;
                                      last = s.copy(kCard);
                                      return still;
                                  })
                             .copy(kCard);
    }
    const QImage roomFirst = EnterRoom(mainFirst, 1);
    const QPoint tableFirst = FirstTable(roomFirst);
    const QPoint tableSecond = FirstTable(EnterRoom(mainSecond, 2));
    ASSERT_GE(tableFirst.x(), 0) << "no table drawn";
    ASSERT_GE(tableSecond.x(), 0) << "no table drawn";

    // The second player sits at table 1; the first stays standing, so its menu offers gifts.
    ASSERT_TRUE(SitByClick(mainSecond, tableSecond + kSeatPoint[1], 10002, 1));
    // Its game client's table window comes up and takes the focus, which closes any open popup
    // menu of the first lobby: the menu is opened once that window is there.
    pid_t client = 0;
    ASSERT_TRUE(WaitUntil([&] { return (client = GameClientOf(m_second.Pid())) > 0; })) << "no game client";
    ASSERT_TRUE(WaitUntil([&] { return !WindowOfSize(client, 640, 560).empty(); })) << "no table window";
    const int32_t before[2] = {Beans(10001), Beans(10002)};

    // The first player's table view shows the second at seat 1 (the chair's back covers all but
    // the head); a right click there opens the player menu, a window of its own.
    Activate(mainFirst);
    const QImage seated = WaitShot(mainFirst,
                                   [&](const QImage& s) { return Changed(roomFirst, s, tableFirst, 1) > 400; });
    ASSERT_GT(Changed(roomFirst, seated, tableFirst, 1), 400) << "the first lobby shows no player at seat 1";
    const std::string menu = RightClickMenu(m_first.Pid(), mainFirst, tableFirst + kSeatPoint[1]);
    ASSERT_FALSE(menu.empty()) << "no player menu";
    const QImage menuShot = WaitMenu(menu);
    Save(menuShot, "player-menu.png");

    // From the top: the two copies, the profile, the gray whisper, the second's table, then the
    // flower submenu, whose first gift is the rose.
    const std::set<std::string> menus = VisibleWindows(m_first.Pid());
    ASSERT_TRUE(ClickMenuRow(menu, menuShot, 5)) << "the menu has fewer items";
    const std::string flowers = WaitNewWindow(m_first.Pid(), menus);
    ASSERT_FALSE(flowers.empty()) << "no flower submenu";
    ASSERT_TRUE(ClickMenuRow(flowers, WaitMenu(flowers), 0)) << "the flower submenu is empty";
    const devhall::RoomGift& rose = devhall::RoomGifts()[0];
    // The hall moves the two balances one after the other: both are waited for.
    const auto given = [&] { return Beans(10001) == before[0] - rose.price && Beans(10002) == before[1] + rose.price; };
    ASSERT_TRUE(WaitUntil(given)) << "no rose given: the giver has " << Beans(10001) << ", the receiver "
                                  << Beans(10002);

    // Both cards show their new balance on the home page (a room covers the card); its tab is the
    // first of the page tabs along the window's bottom.
    for (int i = 0; i < 2; ++i) {
        const QImage whole = Grab(mains[i]);
        Save(whole, "gift-room-" + std::to_string(i + 1) + ".png");
        ASSERT_TRUE(TurnToPage(mains[i], false)) << "the home page " << i;
        const QImage card = WaitShot(mains[i], [&](const QImage& s) {
                                return s.copy(kCard) != cardsBefore[i];
                            }).copy(kCard);
        EXPECT_NE(card, cardsBefore[i]) << "card " << i;
        Save(card, "gift-card-" + std::to_string(i + 1) + ".png");
    }
}

}  // namespace
