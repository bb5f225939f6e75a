// The game-list tree and panel: node texts and styles, match instances, clicks, hot node, layout.
#include "GameListFixture.h"

namespace {

// Two groups; 102's style is unknown (its earlier sibling's applies), so is 301's (first child:
// the default applies); 302 is a lower root node with a child.
const char* const kPanelGameList = R"(
gamelist01 = {
  match01 = { id = 100, name = '棋牌游戏', style = '根节点',
    match01 = { id = 101, type = 4, name = '新手房', style = 'room', maxplayers = 200 },
    match02 = { id = 102, type = 3, name = '高手房', style = 'nosuch', maxplayers = 50 },
    match03 = { id = 201, type = 1, name = '快乐赛', style = '比赛节点' },
    match04 = { id = 202, type = 2, name = '单场赛', style = '比赛节点' },
  },
  match02 = { id = 300, name = '其它', style = '根节点',
    match01 = { id = 301, type = 4, name = '无名房', style = 'nosuch' },
    match02 = { id = 302, name = '子目录', style = '根节点',
      match01 = { id = 303, type = 4, name = '小房间', style = 'room' },
    },
  },
}
)";

// Colours: 1 black, 2 white, 3 blue-grey, 4 dark blue, 5 orange.
const char* const kStyles = R"(
style = {
  color = { clr01 = '0,0,0', clr02 = '255,255,255', clr03 = '10,20,30', clr04 = '1,2,3', clr05 = '200,100,0' },
  style01 = '根节点,1,2,3,0,3,2,0,1',
  style02 = 'room,5,6,4,0,2,4,0,0',
  style03 = '比赛根节点,1,2,0,0,2,1,0,0',
  style04 = '比赛节点,7,7,0,0,5,1,0,0',
}
)";

constexpr COLORREF kWhite = RGB(255, 255, 255), kGrey = RGB(10, 20, 30), kOrange = RGB(200, 100, 0);

MatchStatus Status(int32_t itemid, int32_t matchid, int16_t status, int32_t signup = 0)
{
    MatchStatus s{};
    s.itemid = itemid;
    s.matchid = matchid;
    s.status = status;
    s.signup = signup;
    s.online = signup;
    return s;
}

// As the main window's match-status handler applies a status.
void Apply(CGameList& list, const MatchStatus& status)
{
    list.MatchTable()[status.matchid] = status;
    list.UpdateMatch(status.itemid, status.matchid, status);
    list.PruneMatchNodes(status.itemid, status.matchid);
    if (status.status == 4) {
        list.DeleteMatchItem(status.itemid, status.matchid);
        list.MatchTable().erase(status.matchid);
    }
}

}  // namespace

TEST_F(GameListTest, NodesTakeTextsColoursAndImagesFromTheirStyles)
{
    Build(kPanelGameList, kStyles);
    // Top-level groups: bold names in the style's colours, the group icon.
    const HTREEITEM group = Node(100);
    EXPECT_EQ(Text(group), "棋牌游戏");
    EXPECT_TRUE(List().GetItemState(group, TVIS_BOLD, 2) & TVIS_BOLD);
    EXPECT_EQ(Back(group, 0), kGrey);
    EXPECT_EQ(Back(group, 3), kGrey);
    EXPECT_EQ(Ink(group), kWhite);
    EXPECT_EQ(Image(group, 2), 3);
    EXPECT_EQ(Image(group, 1), 1);  // read expanded
    EXPECT_EQ(Image(group, 3), I_IMAGENONE);
    // A room: its own icon number, the room button.
    EXPECT_EQ(Back(Node(101)), kWhite);
    EXPECT_EQ(Ink(Node(101)), RGB(1, 2, 3));
    EXPECT_EQ(Image(Node(101), 1), 5);
    EXPECT_EQ(Image(Node(101), 3), 10002);
    EXPECT_EQ(Image(Node(201), 3), 10001);
    // An unknown style name takes the previous sibling's style; as a first child, the default.
    EXPECT_EQ(Image(Node(102), 1), 5);
    EXPECT_EQ(Ink(Node(102)), RGB(1, 2, 3));
    EXPECT_EQ(Image(Node(301), 1), 0);
    EXPECT_EQ(Back(Node(301)), kWhite);
    EXPECT_EQ(Ink(Node(301)), RGB(0, 0, 0));
    // The configured entries and the finders.
    EXPECT_EQ(List().ConfiguredEntries().size(), 9u);
    EXPECT_EQ(List().AllItems().size(), 9u);
    EXPECT_EQ(List().FindParentItemDataByMatchId(101)->info.itemid, 100);
    EXPECT_EQ(List().FindParentItemDataByMatchId(0), nullptr);  // the first node with matchid 0 is a group
}

TEST_F(GameListTest, CountsShowInTheNodeTextByType)
{
    Build(kPanelGameList, kStyles);
    struct Case {
        int32_t itemid;
        int32_t online;
        int32_t signup;
        const char* text;
        int32_t storedOnline;
    } cases[] = {
        {101, 0, 0, "新手房", 0},
        {101, 37, 0, "新手房 (37人)", 37},
        {101, 200, 0, "新手房 (200人,满)", 200},
        {102, 60, 0, "高手房 (60人,满)", 60},
        {101, -5, 0, "新手房", 0},
        {201, 3, 0, "快乐赛", 3},
        {201, 3, 3, "快乐赛 (3人)", 3},
        {201, -1, -4, "快乐赛", 0},
        {100, 9, 9, "棋牌游戏", 9},  // bold: the name alone, counts left as they are
    };
    for (const Case& c : cases) {
        MatchItem& item = Item(c.itemid);
        item.liveStatus.online = c.online;
        item.liveStatus.signup = c.signup;
        List().UpdateItem(Node(c.itemid), &item);
        EXPECT_EQ(Text(Node(c.itemid)), c.text) << c.itemid << " " << c.online;
        EXPECT_EQ(item.liveStatus.online, c.storedOnline) << c.itemid << " " << c.online;
    }
}

TEST_F(GameListTest, ARepeatedMatchShowsItsFirstInstanceAndGrowsInstanceNodes)
{
    Build(kPanelGameList, kStyles);
    const HTREEITEM group = Node(201);
    Apply(List(), Status(201, 5001, 1));
    EXPECT_EQ(Item(201).info.matchid, 5001);
    EXPECT_TRUE(Children(group).empty());

    // A second instance: the group's own instance and the new one get nodes; pruning drops the
    // copy of the group's own and marks the group as a match root.
    Apply(List(), Status(201, 5002, 1, 2));
    const std::vector<HTREEITEM> instances = Children(group);
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(Text(instances[0]), "开赛点 (2人)");
    EXPECT_EQ(List().GetItemData(instances[0])->info.matchid, 5002);
    EXPECT_STREQ(Item(201).info.style, "比赛根节点");
    EXPECT_EQ(Back(group), kWhite);  // the match root's colours now
    EXPECT_EQ(Back(instances[0]), kOrange);

    // A started instance the player did not sign up for goes; the group is a plain match again.
    Apply(List(), Status(201, 5002, 2));
    EXPECT_TRUE(Children(group).empty());
    EXPECT_STREQ(Item(201).info.style, "比赛节点");
}

TEST_F(GameListTest, TheFindersFollowInstanceNodesAndChangedMatchIds)
{
    Build(kPanelGameList, kStyles);
    auto itemids = [](const std::vector<MatchItem*>& items) {
        std::vector<int32_t> ids;
        for (const MatchItem* item : items)
            ids.push_back(item->info.itemid * 10000 + item->info.matchid);
        return ids;
    };
    EXPECT_EQ(List().FindItemDataByMatchId(101), &Item(101));
    EXPECT_EQ(List().FindItemByMatchId(0), Node(100));  // the first of several
    EXPECT_EQ(List().FindNodeOfItem(&Item(303)), Node(303));
    EXPECT_EQ(itemids(List().MatchEntries()), (std::vector<int32_t>{2010000, 2020000}));

    Apply(List(), Status(201, 5001, 1));
    Apply(List(), Status(201, 5002, 1, 2));
    const HTREEITEM instance = Children(Node(201)).at(0);
    EXPECT_EQ(List().FindItemDataByMatchId(5001), &Item(201));
    EXPECT_EQ(List().FindItemByMatchId(5002), instance);
    EXPECT_EQ(List().FindNodeOfItem(List().GetItemData(instance)), instance);
    EXPECT_EQ(itemids(List().MatchEntries()), (std::vector<int32_t>{2015001, 2015002, 2020000}));

    Apply(List(), Status(201, 5002, 4));
    EXPECT_EQ(List().FindItemByMatchId(5002), HTREEITEM(0));
    EXPECT_EQ(itemids(List().MatchEntries()), (std::vector<int32_t>{2015001, 2020000}));

    // A matchid changed outside the list, the entry then handed to UpdateItem (as the main window
    // does when the match link closes).
    Item(201).info.matchid = 0;
    List().UpdateItem(Node(201), &Item(201));
    EXPECT_EQ(List().FindItemDataByMatchId(5001), nullptr);
    EXPECT_EQ(List().FindItemByMatchId(0), Node(100));
    // An earlier entry taking a later one's matchid is found first from then on.
    EXPECT_EQ(List().FindItemByMatchId(303), Node(303));
    Item(101).info.matchid = 303;
    List().UpdateItem(Node(101), &Item(101));
    EXPECT_EQ(List().FindItemByMatchId(303), Node(101));
}

// A deleted node takes its descendants' entries with it: none stays behind a handle the tree
// has freed (and may give to a new node).
TEST_F(GameListTest, ADeletedNodeForgetsItsWholeSubtree)
{
    Build(kPanelGameList, kStyles);
    const HTREEITEM child = Node(303);
    ASSERT_NE(List().GetItemData(child), nullptr);
    List().DeleteMatchItem(302, Item(302).info.matchid);
    EXPECT_EQ(List().FindItemByItemId(302), HTREEITEM(0));
    EXPECT_EQ(List().GetItemData(child), nullptr);
    EXPECT_NE(Node(301), HTREEITEM(0)) << "its earlier sibling stays";
}

TEST_F(GameListTest, ASignedUpInstanceStaysUntilTheMatchIsRemoved)
{
    Build(kPanelGameList, kStyles);
    const HTREEITEM group = Node(201);
    Apply(List(), Status(201, 5001, 1));
    Apply(List(), Status(201, 5002, 1));
    ASSERT_EQ(Children(group).size(), 1u);
    List().GetItemData(Children(group)[0])->signedUp = true;
    Apply(List(), Status(201, 5002, 2));
    ASSERT_EQ(Children(group).size(), 1u);
    EXPECT_EQ(Image(Children(group)[0], 3), 10006);
    Apply(List(), Status(201, 5002, 4));
    EXPECT_TRUE(Children(group).empty());
    // Removing the group's own instance never deletes a match root.
    Apply(List(), Status(201, 5003, 1));
    Apply(List(), Status(201, 5004, 1));
    ASSERT_STREQ(Item(201).info.style, "比赛根节点");
    List().DeleteMatchItem(201, Item(201).info.matchid);
    EXPECT_EQ(Node(201), group);
}

TEST_F(GameListTest, AnEndedGroupTakesTheNextOpenInstanceFromTheMatchTable)
{
    Build(kPanelGameList, kStyles);
    Apply(List(), Status(201, 5001, 1));
    Item(201).signedUp = true;
    Apply(List(), Status(201, 5001, 3));
    EXPECT_EQ(Image(Node(201), 3), 10007);
    // The first record open for sign-up in match-id order, not the status being applied.
    List().MatchTable()[5003] = Status(201, 5003, 1, 4);
    List().MatchTable()[5004] = Status(201, 5004, 1, 5);
    List().UpdateMatch(201, 5002, Status(201, 5002, 1));
    EXPECT_EQ(Item(201).info.matchid, 5003);
    EXPECT_EQ(Item(201).liveStatus.signup, 4);
    EXPECT_FALSE(Item(201).signedUp);
    EXPECT_EQ(Item(201).countdown, "00:00");
}

TEST_F(GameListTest, ASingleMatchTakesTheStatusAndUnknownItemsChangeNothing)
{
    Build(kPanelGameList, kStyles);
    Item(202).signedUp = true;
    Item(202).countdown = "01:30";
    List().UpdateMatch(202, 7001, Status(202, 7001, 2));
    EXPECT_EQ(Item(202).info.matchid, 7001);
    EXPECT_FALSE(Item(202).signedUp);
    EXPECT_EQ(Item(202).countdown, "00:00");
    EXPECT_EQ(Image(Node(202), 3), 10006);
    EXPECT_TRUE(Children(Node(202)).empty());

    const size_t before = List().AllItems().size();
    List().UpdateMatch(101, 101, Status(101, 101, 1));  // a room, not a match
    List().UpdateMatch(999, 1, Status(999, 1, 1));
    EXPECT_EQ(List().AllItems().size(), before);
    EXPECT_EQ(Item(101).liveStatus.status, 0);
}

TEST_F(GameListTest, ClicksToggleRootsAndReachTheSink)
{
    Build(kPanelGameList, kStyles);
    const HTREEITEM lowerRoot = Node(302);
    ASSERT_TRUE(Expanded(lowerRoot));
    // The button column of a lower node: open, and nothing toggles, even for a root node.
    Click(lowerRoot, 3);
    EXPECT_TRUE(Expanded(lowerRoot));
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0], std::make_pair(302, true));
    // Its name toggles it and reports a plain choice.
    Click(lowerRoot, 2);
    EXPECT_FALSE(Expanded(lowerRoot));
    EXPECT_EQ(Image(lowerRoot, 1), 2);  // the collapsed image
    EXPECT_EQ(sink.calls.back(), std::make_pair(302, false));
    // A room is chosen, not toggled; a double click opens it.
    Click(Node(101), 2, true);
    EXPECT_EQ(sink.calls[sink.calls.size() - 2], std::make_pair(101, false));
    EXPECT_EQ(sink.calls.back(), std::make_pair(101, true));
    // A top-level node toggles on a click.
    Click(Node(100), 2);
    EXPECT_FALSE(Expanded(Node(100)));
    EXPECT_EQ(sink.calls.back(), std::make_pair(100, false));
    // Without a sink a click only toggles.
    List().SetSink(nullptr);
    const size_t calls = sink.calls.size();
    Click(Node(100), 2);
    EXPECT_TRUE(Expanded(Node(100)));
    EXPECT_EQ(sink.calls.size(), calls);
}

TEST_F(GameListTest, TheHotNodeIsHighlightedAndRestored)
{
    Build(kPanelGameList, kStyles);
    const HTREEITEM a = Node(101), b = Node(201);
    const POINT pa = At(a, 2), pb = At(b, 2);
    List().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pa.x, pa.y));
    EXPECT_EQ(List().HotNode(), a);
    EXPECT_EQ(Back(a, 0), CGameList::kHotColour);
    EXPECT_EQ(Back(a, 3), CGameList::kHotColour);
    EXPECT_EQ(CWnd::GetCapture(), &List());
    List().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pb.x, pb.y));
    EXPECT_EQ(Back(a, 3), kWhite);
    EXPECT_EQ(Back(b, 2), CGameList::kHotColour);
    // Leaving the window restores the row and lets the mouse go.
    List().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-3, pb.y));
    EXPECT_EQ(Back(b, 2), kOrange);
    EXPECT_EQ(List().HotNode(), 0u);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Losing the focus ends the tracking too.
    List().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pa.x, pa.y));
    List().SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Back(a, 2), kWhite);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(GameListTest, ThePanelLaysOutTheListAndCountAndSwallowsEscape)
{
    Build(kPanelGameList, kStyles);
    CRect list;
    List().GetWindowRect(&list);
    panel->ScreenToClient(&list);
    EXPECT_EQ(list, CRect(2, 0, 360, 498));  // no title image in this folder
    EXPECT_EQ(List().SendMessage(TLM_GETCOLUMNWIDTH, 2), 300);

    panel->SetOnlineCount(-7);
    EXPECT_EQ(panel->OnlineText(), "同时在线人数：(-7人)");
    MSG escape{};
    escape.hwnd = panel->GetSafeHwnd();
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    EXPECT_TRUE(panel->PreTranslateMessage(&escape));
}

TEST_F(GameListTest, TheNameColumnNarrowsBesideAScrollBar)
{
    Build(kPanelGameList, kStyles, 90);
    EXPECT_EQ(List().SendMessage(TLM_GETCOLUMNWIDTH, 2), 287);
    List().SendMessage(TVM_EXPAND, TVE_COLLAPSE, Node(100));
    List().SendMessage(TVM_EXPAND, TVE_COLLAPSE, Node(300));
    EXPECT_EQ(List().SendMessage(TLM_GETCOLUMNWIDTH, 2), 300);
}

TEST_F(GameListTest, AMissingGameListLeavesAnEmptyTree)
{
    Build("", kStyles);
    EXPECT_TRUE(List().AllItems().empty());
    EXPECT_FALSE(List().LoadGameList(folder.Path() + "7.gl", folder.Path() + "gameliststyle.dat"));
}
