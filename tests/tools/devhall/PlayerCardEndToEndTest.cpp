// The Lobby program on a real X display against the development hall: the player card shows the
// signed-in player's beans, and the new balance once the player has bought a prop in the mall with
// real input (build/shots/rooms).
#include "tests/support/LobbyDisplayTest.h"
#include "tests/support/PlayerCardView.h"
#include "tools/hallsim/SimBody.h"
#include "tools/devhall/DevRecords.h"

namespace {

using namespace lobbyx;

const std::string kMallTitle = reinterpret_cast<const char*>(u8"商城");
constexpr int32_t kStartBeans = 20000;  // the sample account player1's

class PlayerCardEndToEndTest : public LobbyDisplayTest {
protected:
    PlayerCardEndToEndTest() : LobbyDisplayTest({&m_lobby}, SHOTS_ROOT "/rooms") {}

    QImage ExpectedBeans(int32_t beans) const { return ExpectedCardBeans(m_lobby.Folder(), beans); }
    static bool ShowsBeans(const QImage& mainShot, const QImage& expected)
    {
        return CardShowsBeans(mainShot, expected);
    }
    void SaveCard(const QImage& mainShot, const char* name) const { Save(mainShot.copy(kPlayerCard), name); }

    LobbyInstall m_lobby{HALL_DIR};
};

TEST_F(PlayerCardEndToEndTest, TheCardShowsTheBeansAndTheNewBalanceAfterAPurchaseInTheMall)
{
    const std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    const QImage before = WaitShot(main,
                                   [&](const QImage& shot) { return ShowsBeans(shot, ExpectedBeans(kStartBeans)); });
    SaveCard(before, "player-card.png");
    ASSERT_TRUE(ShowsBeans(before, ExpectedBeans(kStartBeans))) << "the card shows the account's beans";

    // The mall button: second from the right of the function buttons (58 wide, 5 apart, 50 from
    // the right edge, 28 from the top).
    const std::string mall = ClickForWindow(m_lobby.Pid(), main, before.width() - 50 - 58 - 5 - 29, 28 + 23,
                                            kMallTitle);
    ASSERT_FALSE(mall.empty()) << m_lobby.Output();
    // The list fills from the coin server's shop list: wait for its first line's ink inside the
    // list's drawn frame. A window not painted yet grabs as what lies beneath it (the main window's
    // game tree, whose text is ink enough to pass for a filled list): the click would then land on
    // a list still empty. The frame is the list's top and left edges in one colour, drawn with the
    // window, before the list fills.
    const int left = Driver().Left(), top = Driver().Top();
    const QRect listBox(left + 16, top + 32, 300, 180);
    const QRect firstLine(left + 20, top + 34, 200, 14);
    const QRect description(left + 16, top + 218, 300, 40);  // the chosen item's, under the list
    const auto inkIn = [](const QImage& shot, const QRect& area) {
        for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
            for (int x = area.left(); x <= area.right() && x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 100)
                    return true;
        return false;
    };
    const auto framed = [&](const QImage& shot) {
        if (!shot.rect().contains(listBox))
            return false;
        const QRgb edge = shot.pixel(listBox.topLeft());
        if (qGray(edge) > 220)
            return false;
        for (int x = listBox.left(); x < listBox.left() + 280; ++x)
            if (shot.pixel(x, listBox.top()) != edge)
                return false;
        for (int y = listBox.top(); y < listBox.top() + 170; ++y)
            if (shot.pixel(listBox.left(), y) != edge)
                return false;
        return true;
    };
    const auto inked = [&](const QImage& shot) { return framed(shot) && inkIn(shot, firstLine); };
    const QImage listed = WaitShot(mall, inked);
    ASSERT_TRUE(inked(listed)) << "the mall lists the items on sale";
    // The first item, selected once the window manager has passed the click on: its description
    // shows under the list (a line that only changed colour may be the pointer's hover).
    Activate(mall);
    ASSERT_TRUE(ClickAt(mall, left + 16 + 60, top + 32 + 8)) << "the first item's click";
    const auto selected = [&](const QImage& shot) { return inkIn(shot, description); };
    // A click the display lost under load (seen once, the machine running two sanitizer suites)
    // is given again, as a person would.
    if (!selected(WaitShot(mall, selected))) {
        ASSERT_TRUE(ClickAt(mall, left + 16 + 60, top + 32 + 8)) << "the first item's second click";
    }
    if (!selected(WaitShot(mall, selected))) {
        SaveScreen("no-selection.png");
        FAIL() << "the first item was not selected (the screen: no-selection.png)\n" << m_lobby.Output();
    }
    // The password is typed once the mall has the focus and the click on its box has reached it.
    ASSERT_TRUE(WaitForFocus(mall)) << "the mall never got the focus";
    ASSERT_TRUE(ClickAt(mall, left + 66 + 75, top + 266 + 12)) << "the password box's click";
    XdoTool("type --delay 20 hall123");
    Click(mall, left + 226 + 45, top + 264 + 14);  // Buy

    hallsim::Frame buy;
    if (!Heard(m_lobby.Hall().Coin().Role(), 28208, &buy)) {
        SaveScreen("no-purchase.png");
        FAIL() << "the coin server got no purchase (the screen: no-purchase.png)\n" << m_lobby.Output();
    }
    hallsim::BodyReader in(buy.body);
    in.I32();
    in.I32();
    in.Text();
    in.Text();
    const devhall::MallItem* item = devhall::FindMallItem(in.I32());
    ASSERT_NE(item, nullptr);
    const QImage expected = ExpectedBeans(kStartBeans - item->price);
    const QImage after = WaitShot(main, [&](const QImage& shot) { return ShowsBeans(shot, expected); });
    SaveCard(after, "player-card-after-purchase.png");
    EXPECT_TRUE(ShowsBeans(after, expected)) << "the card shows the balance after the purchase";
}

}  // namespace
