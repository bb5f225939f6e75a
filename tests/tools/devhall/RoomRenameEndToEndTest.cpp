// Two Lobby programs on one real X display against one development hall: the second player, in the
// same room as the first, takes a new nickname in its user centre and sits down; the first finds it
// by the new nickname with the room's find-player box, and its room frames the player's table.
#include "MainWindowView.h"
#include "TwoLobbyRoomTest.h"

namespace roomrenamee2e {

using namespace lobbyx;

const std::string kUserCentreTitle = reinterpret_cast<const char*>(u8"个人中心");
const std::string kFindPlayerTitle = reinterpret_cast<const char*>(u8"查找玩家");

class RoomRenameEndToEndTest : public TwoLobbyRoomTest {
protected:
    // The lobby's user centre from the function bar, its button the leftmost of four at the top
    // right; its window once drawn, or empty.
    static std::string OpenUserCentre(LobbyInstall& lobby, const std::string& main)
    {
        int barWidth = 50 + 3 * 5;
        for (const char* picture : {"fc-charge.bmp", "fc-mall.bmp", "fc-bank.bmp"})
            barWidth += QImage(QString::fromStdString(lobby.Folder() + "resource/" + picture)).width() / 4;
        const QImage me(QString::fromStdString(lobby.Folder() + "resource/fc-me.bmp"));
        Activate(main);
        if (!ClickAt(main, Grab(main).width() - barWidth - me.width() / 8, 28 + me.height() / 2))
            return {};
        const std::string centre = FindWindow(lobby.Pid(), kUserCentreTitle);
        if (!centre.empty())
            WaitStill(centre);
        return centre;
    }
};

TEST_F(RoomRenameEndToEndTest, TheOtherLobbyFindsARenamedPlayerByItsNewNickname)
{
    std::string mains[2];
    ASSERT_NO_FATAL_FAILURE(SignInBoth(&mains[0], &mains[1]));
    const QImage room = EnterRoom(mains[0], 1);
    const QPoint table = FirstTable(room);
    const QPoint tableSecond = FirstTable(EnterRoom(mains[1], 2));
    ASSERT_GE(table.x(), 0) << "no table drawn";
    ASSERT_GE(tableSecond.x(), 0) << "no table drawn";

    // The second player's new nickname: the first page's nickname box (at 117, 70 in the page, the
    // page at 3, 62), then Enter; the centre's box says it is done.
    const std::string centre = OpenUserCentre(m_second, mains[1]);
    ASSERT_FALSE(centre.empty()) << m_second.Output();
    Activate(centre);
    ASSERT_TRUE(WaitForFocus(centre));
    ASSERT_TRUE(ClickAt(centre, 3 + 117 + 40, 62 + 70 + 11));
    XdoTool("key --delay 30 ctrl+a BackSpace");
    XdoTool("type --delay 30 Renamed02");
    XdoTool("key Return");
    ASSERT_TRUE(WaitUntil([&] { return m_first.Hall().Accounts().FindById(10002)->nickname == "Renamed02"; }))
        << m_second.Output();
    QImage shown;
    const std::string box = WaitMessageBox(m_second.Pid(), &shown);
    ASSERT_FALSE(box.empty()) << "the rename was not answered";
    ASSERT_TRUE(AnswerMessageBox(m_second.Pid(), box, shown));

    // The renamed player sits at table 1; its game client's table window comes up.
    ASSERT_TRUE(SitByClick(mains[1], tableSecond + kSeatPoint[1], 10002, 1));
    ASSERT_TRUE(WaitUntil([&] { return GameClientOf(m_second.Pid()) > 0; })) << "no game client";

    // The first player looks for the new nickname with the room's find-player button: the room
    // selects the table it sits at, which shows its frame.
    const QImage strip(QString::fromStdString(m_first.Folder() + "resource/Room/btn_findplayer.bmp"));
    Activate(mains[0]);
    const QPoint find = FindStripButton(
        WaitShot(mains[0], [&](const QImage& shot) { return FindStripButton(shot, strip).x() >= 0; }), strip);
    ASSERT_GE(find.x(), 0) << "no find-player button";
    EXPECT_NE(WaitStill(mains[0]).pixel(table), kCurrentTableFrame) << "no table is framed yet";
    Click(mains[0], find.x(), find.y());
    const std::string findBox = FindWindow(m_first.Pid(), kFindPlayerTitle);
    ASSERT_FALSE(findBox.empty()) << "no find-player box";
    Activate(findBox);
    ASSERT_TRUE(WaitForFocus(findBox));
    ASSERT_TRUE(ClickAt(findBox, 197 / 2, 72 + 11));  // the nickname box
    XdoTool("type --delay 30 Renamed02");
    XdoTool("key Return");
    const QImage found = WaitShot(mains[0],
                                  [&](const QImage& shot) { return shot.pixel(table) == kCurrentTableFrame; });
    SaveScreen("renamed-player-found.png");
    EXPECT_EQ(found.pixel(table), kCurrentTableFrame) << "the renamed player's table is framed";
}

}  // namespace roomrenamee2e
