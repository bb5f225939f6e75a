// The main window with its game-list panel: the list answers the server events and its clicks open rooms.
#include "tools/fixtures/MainDlgFixture.h"

#include "common/protocol/MatchRecords.h"
#include "lobby/rooms/gamelist/DlgGameList.h"
#include "lobby/dialogs/DlgMatch.h"
#include "lobby/rooms/page/DlgPublicRoom.h"
#include "lobby/rooms/page/DlgRoomPage.h"
#include "platform/win/WinApp.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// The main window with its real window side; the hooks the server events use are opened up.
class ListMainDlg : public CMainDlg {
public:
    using CMainDlg::GameListEntries;
    using CMainDlg::HasGameListTree;
    using CMainDlg::SetHallOnlineCount;
    using CMainDlg::UpdateGameListItem;
};

// Area 7: a room of the sample game (its server unreachable) and a repeated match.
const char* const kGameList = R"(
gamelist01 = {
  match01 = { id = 100, name = '棋牌游戏', style = '根节点',
    match01 = { id = 101, type = 4, gameid = 1, name = '新手房', shortname = 'Sample', style = 'room',
                serverip = { postserver = '127.0.0.1:1', targetserver = '127.0.0.1:1' } },
    match02 = { id = 201, type = 1, gameid = 1, name = '快乐赛', style = '比赛节点' },
  },
}
)";

MatchStatusEntry StatusRecord(int32_t itemid, int32_t matchid, int16_t status)
{
    MatchStatusEntry record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.itemid = itemid;
    record.matchid = matchid;
    record.status = status;
    return record;
}

class MainDlgGameListTest : public MainDlgTest {
protected:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        folder.WriteFile("config/WindowSize.ini", "[windowsize]\nmaxsize=0\n");
        folder.WriteFile("7.gl", kGameList);
        folder.WriteFile("gameliststyle.dat", "style = { style01 = 'room,0,0,0,0,2,1,0,0' }");
        main = std::make_unique<ListMainDlg>();
        AfxSetMainWnd(main.get());
        ASSERT_TRUE(main->Create(CMainDlg::IDD, nullptr) && main->IsInitialised());
        main->MoveWindow(0, 0, 1024, 768);
        main->ShowWindow(SW_SHOW);
        panel = static_cast<CDlgGameList*>(main->GetGameListPanel());
        ASSERT_TRUE(panel);
    }
    void TearDown() override
    {
        AfxSetMainWnd(nullptr);
        if (main && main->GetSafeHwnd())
            main->DestroyWindow();
        main.reset();
        MainDlgTest::TearDown();
    }
    CGameList& List() { return panel->GetList(); }

    std::unique_ptr<ListMainDlg> main;
    CDlgGameList* panel = nullptr;
};

TEST_F(MainDlgGameListTest, TheListTakesTheHallCountsAndTheMatchStates)
{
    ASSERT_TRUE(main->HasGameListTree());
    EXPECT_EQ(main->GameListEntries().size(), 3u);
    main->SetHallOnlineCount(1234);
    EXPECT_EQ(panel->GetOnlineCount(), 1234);

    // Two instances of the match: the second gets its node, the end of it removes the node.
    const MatchStatusEntry first = StatusRecord(201, 5001, 1), second = StatusRecord(201, 5002, 1);
    main->GetMatchSink()->OnMatchStatus(nullptr, &first, 1);
    main->GetMatchSink()->OnMatchStatus(nullptr, &second, 1);
    EXPECT_EQ(main->GameListEntries().size(), 4u);
    EXPECT_EQ(List().GetMatchItems(5002).size(), 1u);
    const MatchStatusEntry over = StatusRecord(201, 5002, 4);
    main->GetMatchSink()->OnMatchStatus(nullptr, &over, 1);
    EXPECT_TRUE(List().GetMatchItems(5002).empty());
    EXPECT_EQ(List().MatchTable().count(5002), 0u);
    EXPECT_EQ(List().MatchTable().count(5001), 1u);
    // The wire's flag byte comes before the start time; each keeps its own field.
    MatchStatusEntry timed = StatusRecord(201, 5001, 1);
    timed.flag = 1;
    timed.starttime = 1781500800;
    main->GetMatchSink()->OnMatchStatus(nullptr, &timed, 1);
    EXPECT_EQ(List().MatchTable()[5001].starttime, 1781500800);
    EXPECT_EQ(List().MatchTable()[5001].flag, 1);
}

TEST_F(MainDlgGameListTest, TheMatchPageKeepsItsInstanceWhenTheInstanceNodeIsRemoved)
{
    const MatchStatusEntry first = StatusRecord(201, 5001, 1), second = StatusRecord(201, 5002, 1);
    main->GetMatchSink()->OnMatchStatus(nullptr, &first, 1);
    main->GetMatchSink()->OnMatchStatus(nullptr, &second, 1);
    ASSERT_EQ(main->SendMessage(LobbyMessage::kOpenMatchPage, 0, 5002), 0);
    CDlgMatch* page = main->GetRoomPage()->m_matchDlg;
    ASSERT_TRUE(page && page->GetMatch());
    const std::weak_ptr<MatchItem> shown = page->GetMatch()->weak_from_this();
    ASSERT_FALSE(shown.expired());
    ASSERT_STREQ(page->GetMatch()->info.name, "开赛点");
    // The main window's second counts the page's match down.
    page->GetMatch()->liveStatus.lefttime = 60;
    main->CheckMatchSignups();
    EXPECT_EQ(page->GetStatusLine(), "已有0人报名，59秒后开赛");

    // The end of the instance removes its node; the page's entry lives on and takes the status.
    const MatchStatusEntry over = StatusRecord(201, 5002, 4);
    main->GetMatchSink()->OnMatchStatus(nullptr, &over, 1);
    EXPECT_TRUE(List().GetMatchItems(5002).empty());
    ASSERT_FALSE(shown.expired());
    EXPECT_EQ(page->GetMatch()->liveStatus.status, 4);
    page->SetMatch(nullptr);
    EXPECT_TRUE(shown.expired());
}

TEST_F(MainDlgGameListTest, AClickOnARoomsButtonOpensItsRoomPage)
{
    const HTREEITEM room = List().FindItemByItemId(101);
    const int row = static_cast<int>(List().SendMessage(TLM_GETROWOFITEM, 0, room));
    const int height = static_cast<int>(List().SendMessage(TVM_GETITEMHEIGHT));
    const LPARAM at = MAKELPARAM(16 + 300 + 18, row * height + height / 2);
    List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    List().SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(fake->calls.size() > 0 && fake->calls.back().find("UpdateModule") == 0);
    EXPECT_NE(main->GetRoomPage()->FindPublicRoom(101), nullptr);
}

}  // namespace
