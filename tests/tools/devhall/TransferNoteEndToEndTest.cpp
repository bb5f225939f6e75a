// Two Lobby programs on one real X display against one development hall: the first player gives beans
// from its bank to the second, who is in no room with its own bank open. The second's bank shows
// the new balance at once, and the second hears who gave what in the first room it enters.
#include "TwoLobbyRoomTest.h"

namespace transfernotee2e {

using namespace lobbyx;

const std::string kBankTitle = reinterpret_cast<const char*>(u8"银行（初始密码为580247）");
// The bank's content starts at (3, 30) (skin 1); its pages 2 pixels below the 28-pixel tabs.
constexpr int kPageLeft = 3, kPageTop = 30 + 28 + 2;
// The withdraw page's line of the beans in the bank (its number right of the label).
const QRect kBankBeans(kPageLeft + 157, kPageTop + 50, 150, 15);

class TransferNoteEndToEndTest : public TwoLobbyRoomTest {
protected:
    // The lobby's bank from the main window's bank button (the second of the four at the top
    // right: charge, mall, bank from the right), once it holds still; empty when none came.
    std::string OpenBank(LobbyInstall& lobby, const std::string& main)
    {
        int right = 50;
        for (const char* picture : {"fc-charge.bmp", "fc-mall.bmp"})
            right += QImage(QString::fromStdString(lobby.Folder() + "resource/" + picture)).width() / 4 + 5;
        const QImage button(QString::fromStdString(lobby.Folder() + "resource/fc-bank.bmp"));
        Activate(main);
        Click(main, Grab(main).width() - right - button.width() / 8, 28 + button.height() / 2);
        const std::string bank = FindWindow(lobby.Pid(), kBankTitle);
        if (!bank.empty())
            WaitStill(bank);
        return bank;
    }
    // A box of a bank page, by its place on the page: its text replaced by the typed one, once the
    // window has the focus and the click on the box has reached it.
    static bool TypeInPage(const std::string& bank, int x, int y, const std::string& text)
    {
        Activate(bank);
        if (!WaitForFocus(bank) || !ClickAt(bank, kPageLeft + x + 20, kPageTop + y + 8))
            return false;
        XdoTool("key --delay 30 ctrl+a BackSpace");
        XdoTool("type --delay 30 '" + text + "'");
        return true;
    }
};

TEST_F(TransferNoteEndToEndTest, AReceiverInNoRoomSeesTheBeansInItsBankAndHearsOfThemInTheNextRoom)
{
    std::string mains[2];
    ASSERT_NO_FATAL_FAILURE(SignInBoth(&mains[0], &mains[1]));
    devhall::AccountBook& accounts = m_first.Hall().Accounts();
    const int32_t bankBefore = accounts.FindById(10002)->bankcoin3;

    // The second player's bank, open on its withdraw page; the two banks stand apart (both stay
    // on top), so that clicks and keys meant for one never reach the other.
    const std::string received = OpenBank(m_second, mains[1]);
    ASSERT_FALSE(received.empty()) << m_second.Output();
    XdoTool("windowmove --sync " + received + " 0 600");
    const QImage before = WaitStill(received);

    // The first player gives 5000 beans from the transfer tab (the third).
    const std::string bank = OpenBank(m_first, mains[0]);
    ASSERT_FALSE(bank.empty()) << m_first.Output();
    XdoTool("windowmove --sync " + bank + " 800 0");
    const QImage withdrawPage = WaitStill(bank);
    Click(bank, 121, 47);
    WaitShot(bank, [&](const QImage& shot) { return shot != withdrawPage; });
    ASSERT_TRUE(TypeInPage(bank, 157, 14, "10002"));
    ASSERT_TRUE(TypeInPage(bank, 157, 44, "10002"));
    ASSERT_TRUE(TypeInPage(bank, 157, 110, "5000"));
    ASSERT_TRUE(TypeInPage(bank, 157, 142, devhall::kInitialBankPassword));
    Click(bank, kPageLeft + 140 + 45, kPageTop + 195 + 14);  // OK
    ASSERT_TRUE(WaitUntil([&] { return accounts.FindById(10002)->bankcoin3 == bankBefore + 5000; }))
        << "no transfer: " << m_first.Output();

    // The second's open bank shows its new balance.
    Activate(received);
    const QImage after = WaitShot(received,
                                  [&](const QImage& shot) { return shot.copy(kBankBeans) != before.copy(kBankBeans); });
    Save(after, "transfer-received-bank.png");
    EXPECT_TRUE(after.copy(kBankBeans) != before.copy(kBankBeans)) << "the bank's balance follows";

    // Both enter the room; the second's room says who gave what, in the system's red, a line the
    // first's room has not.
    const QImage rooms[2] = {EnterRoom(mains[0], 1), EnterRoom(mains[1], 2)};
    const QPoint bars[2] = {ChatBar(rooms[0]), ChatBar(rooms[1])};
    ASSERT_GE(bars[0].x(), 0) << "no chat bar";
    ASSERT_GE(bars[1].x(), 0) << "no chat bar";
    const QRgb red = qRgb(0xFF, 0, 0);
    Activate(mains[0]);
    const int others = ChatPixels(WaitStill(mains[0]), bars[0], red);
    Activate(mains[1]);
    const QImage told = WaitShot(mains[1],
                                 [&](const QImage& shot) { return ChatPixels(shot, bars[1], red) > others + 100; });
    Save(told, "transfer-told-in-the-room.png");
    EXPECT_GT(ChatPixels(told, bars[1], red), others + 100) << "the transfer's line in the room";
}

}  // namespace transfernotee2e
