// The game-list panel on a real display: the default game list and skin, counts, a hot row.
#include "GameListFixture.h"

#include "tests/support/XTestDisplay.h"
#include "tools/skingen/DefaultSkin.h"

#include <QDir>
#include <QScreen>

#include <fstream>
#include <sstream>

namespace {

std::string ReadBuilt(const std::string& name)
{
    std::ifstream in(std::string(HALL_PROGRAM_FOLDER) + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

using GameListShotTest = GameListTest;

TEST_F(GameListShotTest, TheDefaultGameListIsShotWithCountsAndAHotRow)
{
    if (!OnXDisplay())
        GTEST_SKIP() << "needs the test display";
    ASSERT_TRUE(WriteDefaultSkin(folder.Path() + "resource/"));
    // The built install's list of area 1 as the list of this folder's area.
    const std::string gameList = ReadBuilt("1.gl");
    ASSERT_FALSE(gameList.empty());
    Build(gameList, ReadBuilt("gameliststyle.dat"), 420);
    parent.MoveWindow(100, 100, 362, 420);

    // What the development hall reports: the hall's count, the rooms' players, the match open.
    panel->SetOnlineCount(1234);
    Item(101).liveStatus.online = 37;
    List().UpdateItem(Node(101), &Item(101));
    Item(102).liveStatus.online = 50;
    List().UpdateItem(Node(102), &Item(102));
    MatchStatus open{};
    open.itemid = 201;
    open.matchid = 2001;
    open.status = 1;
    open.signup = 3;
    open.online = 3;
    List().MatchTable()[2001] = open;
    List().UpdateMatch(201, 2001, open);
    List().PruneMatchNodes(201, 2001);
    EXPECT_EQ(Text(Node(101)), "井字棋 新手房 (37人)");
    EXPECT_EQ(Text(Node(102)), "井字棋 高手房 (50人,满)");

    parent.ShowWindow(SW_SHOW);
    panel->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitExposed(parent.GetWidget()));
    POINT over = At(Node(102), 2);
    List().ClientToScreen(&over);
    ASSERT_TRUE(XDoTool({"mousemove", "--sync", QString::number(over.x), QString::number(over.y)}));
    EXPECT_TRUE(PumpUntil([&] { return List().HotNode() == Node(102); }));
    PumpFor(300);

    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 100, 100, 362, 420).toImage();
    const QString shots = QCoreApplication::applicationDirPath() + "/../shots/gamelist/";
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(shot.save(shots + "gamelist-panel.png"));
    // The hot row's colour shows on screen, away from its text.
    EXPECT_EQ(ScreenPixel(over.x + 180, over.y), qRgb(0xFE, 0xEA, 0x8B) & 0xFFFFFF);
}
