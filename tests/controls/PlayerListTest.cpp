// The flat header and the room's player list: header records and drop marker, column and title
// texts, the sort order, row drawing, the right-click sink and updates from another thread.
#include "tests/controls/SkinFixture.h"

#include "controls/FlatHeaderCtrl.h"
#include "controls/PlayerListCtrlEx.h"
#include "foundation/util/LocalPlayer.h"
#include "platform/win/Rgn.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <thread>

namespace {
RoomPlayer Player(int numberid, const char* nickname, int score = 0, int identity = 0)
{
    RoomPlayer player;
    player.numberid = numberid;
    player.areaid = 1;
    std::snprintf(player.base.account, sizeof player.base.account, "acct%d", numberid);
    std::snprintf(player.base.nickname, sizeof player.base.nickname, "%s", nickname);
    player.base.identity = identity;
    player.base.memberleftdays = 10;
    player.game.score = score;
    player.game.status = 1;
    return player;
}

class CSinkRecorder : public IPlayerListSink {
public:
    void OnPlayerClick(RoomPlayer* player, int x, int y, int button) override
    {
        calls.push_back({player ? player->numberid : -1, x, y, button});
    }
    std::vector<std::array<int, 4>> calls;
};

class PlayerListTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        RoomPlayer self = Player(1, "me");
        g_localPlayer.SetSelf(self);
        ASSERT_TRUE(parent.CreateTop(RECT{0, 0, 400, 400}));
        // Made once the skin is in place: the header loads its picture when it is constructed.
        list = std::make_unique<CPlayerListCtrlEx>();
        ASSERT_TRUE(list->Create(RECT{0, 0, 0, 0}, &parent, 0, 0x1234));
        list->MoveWindow(0, 0, 300, 300);
        list->SetSink(&sink);
    }
    void TearDown() override
    {
        g_localPlayer.SetSelf(RoomPlayer());
        for (int id : relations)
            g_localPlayer.SetRelation(1, id, 0);
        SkinTest::TearDown();
    }
    std::vector<int> Order()
    {
        std::vector<int> out;
        for (int row = 0; row < list->GetItemCount(); ++row)
            out.push_back(reinterpret_cast<RoomPlayer*>(list->GetItemData(row))->numberid);
        return out;
    }
    void Relation(int numberid, int value)
    {
        g_localPlayer.SetRelation(1, numberid, value);
        relations.push_back(numberid);
    }
    CRecorderWnd parent;
    std::unique_ptr<CPlayerListCtrlEx> list;
    CSinkRecorder sink;
    std::vector<int> relations;
};

TEST_F(PlayerListTest, TheFlatHeaderIs24HighKeepsOneRecordPerItemAndShowsTheDropMarker)
{
    CHeaderCtrl* header = list->GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    auto* flat = dynamic_cast<CFlatHeaderCtrl*>(CWnd::FromHandlePermanent(header->m_hWnd));
    ASSERT_NE(flat, nullptr);
    CRect rect;
    header->GetClientRect(&rect);
    EXPECT_EQ(rect.Height(), 24);

    // Without items only the tiled skin shows.
    QImage empty = Snapshot(*header);
    EXPECT_EQ(PixelAt(empty, 3, 5), SkinPixel("room_b1.bmp", 3, 5));
    EXPECT_EQ(PixelAt(empty, 8 + 3, 5), SkinPixel("room_b1.bmp", 3, 5));

    HeaderItemEx ex;
    EXPECT_FALSE(flat->GetItemEx(0, &ex));
    EXPECT_EQ(list->SetColumns("a:1:30,b:2:40,c:15:50"), 3);
    EXPECT_TRUE(flat->GetItemEx(2, &ex));
    EXPECT_FALSE(flat->GetItemEx(3, &ex));
    HDITEM item{HDI_WIDTH | HDI_FORMAT, 20, nullptr, nullptr, 0, HDF_STRING, 0, 0, 0};
    EXPECT_EQ(header->InsertItem(99, &item), 3);  // beyond the count: appended with its record
    EXPECT_TRUE(flat->GetItemEx(3, &ex));
    EXPECT_TRUE(header->DeleteItem(1));
    EXPECT_TRUE(flat->GetItemEx(2, &ex));
    EXPECT_FALSE(flat->GetItemEx(3, &ex));
    EXPECT_EQ(ex.style, 0);
    EXPECT_EQ(ex.tooltip, "");

    // The drop marker: (FALSE, count + 1) shows it after the last item; -1 hides it.
    EXPECT_EQ(header->SetHotDivider(4), 4);
    ASSERT_NE(flat->GetDropWnd(), nullptr);
    CRect drop;
    flat->GetDropWnd()->GetWindowRect(&drop);
    POINT origin{0, 0};
    header->ClientToScreen(&origin);
    EXPECT_EQ(drop.left, origin.x + 30 + 50 + 20 - 6);
    EXPECT_EQ(drop.Width(), 12);
    EXPECT_EQ(drop.Height(), 44);
    EXPECT_EQ(drop.top, origin.y - 10);
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(flat->GetDropWnd()->GetWindowRgn(region), ERROR);
    EXPECT_TRUE(region.PtInRegion(6, 4));  // the arrow pointing down
    EXPECT_TRUE(region.PtInRegion(6, 40));  // the arrow pointing up
    EXPECT_FALSE(region.PtInRegion(6, 22));  // nothing between them
    EXPECT_FALSE(region.PtInRegion(0, 0));
    EXPECT_EQ(header->SetHotDivider(-1), -1);
    EXPECT_EQ(flat->GetDropWnd(), nullptr);
}

TEST_F(PlayerListTest, ColumnAndTitleTexts)
{
    struct Case {
        const char* text;
        int result;
        std::vector<std::tuple<std::string, int, int>> columns;
    };
    const std::vector<Case> cases{
        {"昵称:2:80,身份:6:40,积分:15:60", 3, {{"昵称", 2, 80}, {"身份", 6, 40}, {"积分", 15, 60}}},
        {"a:1,b:2:3:4,c::25,", 1, {{"c", 0, 25}}},
        {"", 0, {{"c", 0, 25}}},  // keeps the present columns
        {"nothing,valid", 0, {{"c", 0, 25}}},  // keeps them too
        {"0123456789012345678901234567890123456789012345678901234:1:10",
         1,
         {{"012345678901234567890123456789012345678901234567890", 1, 10}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list->SetColumns(c.text), c.result) << c.text;
        std::vector<std::tuple<std::string, int, int>> got;
        for (const ColumnDef& def : list->GetColumnDefs())
            got.emplace_back(def.name, def.kind, def.width);
        EXPECT_EQ(got, c.columns) << c.text;
        ASSERT_EQ(list->GetHeaderCtrl()->GetItemCount(), static_cast<int>(c.columns.size())) << c.text;
        for (size_t i = 0; i < c.columns.size(); ++i)
            EXPECT_EQ(list->GetColumnWidth(static_cast<int>(i)), std::get<2>(c.columns[i]));
    }
    // A GBK name cut at 51 bytes keeps whole characters.
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += "高";
    list->SetColumns((wide + ":2:10").c_str());
    EXPECT_EQ(std::strlen(list->GetColumnDefs()[0].name), 50u);

    EXPECT_EQ(list->SetLevelTitles("100:新手,500:高手"), 2);
    ASSERT_EQ(list->GetLevelTitles().size(), 2u);
    EXPECT_STREQ(list->GetLevelTitles()[0].title, "新手");
    EXPECT_EQ(list->GetLevelTitles()[1].threshold, 500);
    EXPECT_EQ(list->SetLevelTitles("no colon"), 0);
}

TEST_F(PlayerListTest, RowsAreKeyedByPlayerAndSortSelfFirstThenRelationIdentityAndColumn)
{
    list->SetColumns("s:1:20,i:1:20,score:15:60,nick:2:80");
    RoomPlayer self = Player(1, "me", 5);
    std::vector<RoomPlayer> players{Player(2, "b", 12),   Player(3, "c", 9),   Player(4, "d", 50, 16),
                                    Player(5, "e", 1, 2), Player(6, "f", 100), self,
                                    Player(7, "g", 0)};
    Relation(6, 2);
    Relation(7, 1);
    for (const RoomPlayer& p : players)
        list->AddOrUpdatePlayer(&p);
    EXPECT_EQ(list->GetItemCount(), 7);
    RoomPlayer changed = Player(3, "c2", 9);
    list->AddOrUpdatePlayer(&changed);  // same key: replaced
    EXPECT_EQ(list->GetItemCount(), 7);
    ASSERT_NE(list->FindPlayerByName("c2"), nullptr);
    EXPECT_EQ(list->FindPlayerByName("C2"), nullptr);

    // Column 2 (kind 15): self, relation 1, senior administrator, member, then by score as
    // numbers (9 before 12), relation 2 last.
    LRESULT ignored = 0;
    NMLISTVIEW click{{list->m_hWnd, 0x1234, LVN_COLUMNCLICK}, -1, 2, 0, 0, 0, {}, 0};
    list->OnChildNotify(WM_NOTIFY, 0x1234, reinterpret_cast<LPARAM>(&click), &ignored);
    EXPECT_EQ(Order(), (std::vector<int>{1, 7, 4, 5, 3, 2, 6}));
    EXPECT_FALSE(list->IsAscending());
    list->OnChildNotify(WM_NOTIFY, 0x1234, reinterpret_cast<LPARAM>(&click), &ignored);
    EXPECT_EQ(Order(), (std::vector<int>{1, 7, 4, 5, 2, 3, 6}));  // descending only within the rest

    // A text 0 makes its pairs compare as bytes.
    list->SetColumns("s:1:20,i:1:20,score:15:60,nick:2:80");
    RoomPlayer zero = Player(8, "h", 0);
    list->AddOrUpdatePlayer(&zero);
    std::map<uint64_t, RoomPlayer> none;
    Relation(7, 0);
    list->UpdatePlayerValues(4, 1, &zero.value);
    EXPECT_EQ(list->UpdatePlayerValues(99, 1, &zero.value), -1);
    RoomPlayer plain4 = Player(4, "d", 50), plain5 = Player(5, "e", 1);
    list->AddOrUpdatePlayer(&plain4);
    list->AddOrUpdatePlayer(&plain5);
    click.iSubItem = 2;
    list->OnChildNotify(WM_NOTIFY, 0x1234, reinterpret_cast<LPARAM>(&click), &ignored);  // ascending again
    // Against "0" every pair compares as bytes; the others as numbers (1, 9, 12, 50).
    EXPECT_EQ(Order(), (std::vector<int>{1, 7, 8, 5, 3, 2, 4, 6}));

    // The sort column without a definition compares equal (rows keep their order).
    list->RemovePlayer(8, 1);
    EXPECT_EQ(list->GetItemCount(), 7);
    EXPECT_EQ(list->UpdatePlayers(&none), 0);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(PlayerListTest, APlayerKeepsItsRowThroughSortsRemovalsAndADuplicateRow)
{
    list->SetColumns("s:1:20,i:1:20,score:15:60,nick:2:80");
    for (int id = 2; id <= 6; ++id) {
        RoomPlayer p = Player(id, ("n" + std::to_string(id)).c_str(), 100 - id);
        list->AddOrUpdatePlayer(&p);
    }
    LRESULT ignored = 0;
    NMLISTVIEW click{{list->m_hWnd, 0x1234, LVN_COLUMNCLICK}, -1, 2, 0, 0, 0, {}, 0};
    list->OnChildNotify(WM_NOTIFY, 0x1234, reinterpret_cast<LPARAM>(&click), &ignored);  // scores ascending
    EXPECT_EQ(Order(), (std::vector<int>{6, 5, 4, 3, 2}));
    list->RemovePlayer(5, 1);
    list->RemovePlayer(99, 1);  // nobody: nothing changes
    EXPECT_EQ(Order(), (std::vector<int>{6, 4, 3, 2}));
    // Each player after the removed row is still found in its own row.
    for (int id : {6, 4, 3, 2}) {
        RoomPlayer renamed = Player(id, ("r" + std::to_string(id)).c_str(), 100 - id);
        EXPECT_EQ(list->UpdatePlayer(&renamed), 0) << id;
    }
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const auto* record = reinterpret_cast<RoomPlayer*>(list->GetItemData(row));
        EXPECT_EQ(record->base.nickname, "r" + std::to_string(record->numberid));
    }

    // A second row of player 3: updates go to the first of the two, a removal takes the first and
    // leaves the second to be found.
    RoomPlayer again = Player(3, "second", 1);
    list->InsertRow(&again);
    RoomPlayer changed = Player(3, "changed", 1);
    EXPECT_EQ(list->UpdatePlayer(&changed), 0);
    EXPECT_EQ(Order(), (std::vector<int>{6, 4, 3, 2, 3}));
    EXPECT_STREQ(reinterpret_cast<RoomPlayer*>(list->GetItemData(2))->base.nickname, "changed");
    EXPECT_STREQ(reinterpret_cast<RoomPlayer*>(list->GetItemData(4))->base.nickname, "second");
    list->RemovePlayer(3, 1);
    EXPECT_EQ(Order(), (std::vector<int>{6, 4, 2, 3}));
    EXPECT_EQ(list->UpdatePlayer(&changed), 0);
    EXPECT_STREQ(reinterpret_cast<RoomPlayer*>(list->GetItemData(3))->base.nickname, "changed");
    list->RemovePlayer(3, 1);
    EXPECT_EQ(list->UpdatePlayer(&changed), -1);
    EXPECT_EQ(Order(), (std::vector<int>{6, 4, 2}));
}

// What a sort does to the rows, as the list's rules say it: a stable sort of the rows as they
// stand, self first, relation 1 before and relation 2 after the rest, the higher identity icon
// first, then the sort column's kind (37 by score, else both texts as numbers when both have a
// value other than 0, else as bytes), ascending or not.
void ReferenceSort(std::vector<RoomPlayer>& rows, const CPlayerListCtrlEx& list, int column, bool ascending)
{
    const std::vector<ColumnDef>& columns = list.GetColumnDefs();
    std::stable_sort(rows.begin(), rows.end(), [&](const RoomPlayer& a, const RoomPlayer& b) {
        if (a.numberid == b.numberid && a.areaid == b.areaid)
            return false;
        const bool selfA = g_localPlayer.IsSelf(&a), selfB = g_localPlayer.IsSelf(&b);
        if (selfA != selfB)
            return selfA;
        const int32_t relA = g_localPlayer.GetRelation(a.areaid, a.numberid);
        const int32_t relB = g_localPlayer.GetRelation(b.areaid, b.numberid);
        if ((relA == 1) != (relB == 1))
            return relA == 1;
        if ((relA == 2) != (relB == 2))
            return relB == 2;
        const int iconA = CPlayerListCtrlEx::IdentityIcon(a.GetEffectiveIdentity());
        const int iconB = CPlayerListCtrlEx::IdentityIcon(b.GetEffectiveIdentity());
        if (iconA != iconB)
            return iconA > iconB;
        if (column < 0 || column >= static_cast<int>(columns.size()))
            return false;
        const int32_t kind = columns[static_cast<size_t>(column)].kind;
        int result;
        if (kind == 37) {
            result = (a.game.score > b.game.score) - (a.game.score < b.game.score);
        } else {
            const std::string textA = PlayerColumnText(kind, a, nullptr), textB = PlayerColumnText(kind, b, nullptr);
            const long numberA = std::atol(textA.c_str()), numberB = std::atol(textB.c_str());
            result = numberA != 0 && numberB != 0 ? (numberA > numberB) - (numberA < numberB)
                                                  : std::clamp(std::strcmp(textA.c_str(), textB.c_str()), -1, 1);
        }
        return (ascending ? result : -result) < 0;
    });
}

// Rows changed, added and removed between sorts, relations and the signed-in player changed,
// other columns clicked: after each sort the rows stand as a full sort of them would leave them.
TEST_F(PlayerListTest, EverySortLeavesTheRowsWhereAStableSortOfAllOfThemWould)
{
    list->SetColumns("s:1:20,i:38:20,score:15:60,nick:2:80,title:37:40,coin:11:40");
    std::mt19937 random(1234);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    std::vector<RoomPlayer> model;  // the rows as they should stand
    std::map<uint64_t, RoomPlayer> room;
    const auto changed = [&](int id) {
        // Few identities and scores: many rows compare equal.
        RoomPlayer p = Player(id, ("p" + std::to_string(pick(5))).c_str(), pick(4) * 10, pick(3) == 0 ? 2 : 0);
        if (pick(4) == 0)
            p.base.nickname[0] = '\0';
        return p;
    };
    for (int id = 2; id < 300; ++id) {
        RoomPlayer p = changed(id);
        room[(uint64_t(1) << 32) | uint32_t(id)] = p;
    }
    list->UpdatePlayers(&room);
    for (const auto& [key, p] : room)
        model.push_back(p);
    ReferenceSort(model, *list, 1, list->IsAscending());
    int nextId = 300;
    for (int round = 0; round < 160; ++round) {
        // Halfway, the default sort column becomes one of values.
        if (round == 80)
            list->SetColumns("s:1:20,coin:11:40,score:15:60,nick:2:80,title:37:40,i:38:20");
        // A few changes of rows, as single events make them.
        for (int event = pick(6); event >= 0; --event) {
            switch (pick(5)) {
            case 0: {  // a player changes
                RoomPlayer& row = model[static_cast<size_t>(pick(static_cast<int>(model.size())))];
                RoomPlayer p = changed(row.numberid);
                list->AddOrUpdatePlayer(&p);
                row = p;
                break;
            }
            case 1: {  // a player joins
                RoomPlayer p = changed(nextId++);
                list->AddOrUpdatePlayer(&p);
                model.push_back(p);
                break;
            }
            case 2: {  // a player leaves
                const size_t at = static_cast<size_t>(pick(static_cast<int>(model.size())));
                list->RemovePlayer(model[at].numberid, 1);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            }
            case 3: {  // values change
                RoomPlayer& row = model[static_cast<size_t>(pick(static_cast<int>(model.size())))];
                row.value.coin1 = pick(100);
                list->UpdatePlayerValues(row.numberid, 1, &row.value);
                break;
            }
            default:  // a relation changes, or the signed-in player does
                if (pick(2) == 0) {
                    // Self by number, by account, or both.
                    RoomPlayer self = Player(1, "me");
                    if (pick(2))
                        self.numberid = model[static_cast<size_t>(pick(static_cast<int>(model.size())))].numberid;
                    if (pick(2))
                        std::snprintf(self.base.account, sizeof self.base.account, "acct%d",
                                      model[static_cast<size_t>(pick(static_cast<int>(model.size())))].numberid);
                    g_localPlayer.SetSelf(self);
                } else {
                    Relation(model[static_cast<size_t>(pick(static_cast<int>(model.size())))].numberid, pick(3));
                }
                break;
            }
        }
        // Then a sort: the default one, a refresh from the room's map, or a column click.
        switch (pick(3)) {
        case 0:
            list->SortDefault();
            ReferenceSort(model, *list, 1, list->IsAscending());
            break;
        case 1: {
            std::map<uint64_t, RoomPlayer> current;
            for (const RoomPlayer& p : model)
                current[(uint64_t(1) << 32) | uint32_t(p.numberid)] = p;
            list->UpdatePlayers(&current);
            ReferenceSort(model, *list, 1, list->IsAscending());
            break;
        }
        default: {
            const int column = pick(7);  // 6 has no definition
            const bool ascending = list->IsAscending();
            LRESULT ignored = 0;
            NMLISTVIEW click{{list->m_hWnd, 0x1234, LVN_COLUMNCLICK}, -1, column, 0, 0, 0, {}, 0};
            list->OnChildNotify(WM_NOTIFY, 0x1234, reinterpret_cast<LPARAM>(&click), &ignored);
            ReferenceSort(model, *list, column, ascending);
            break;
        }
        }
        ASSERT_EQ(list->GetItemCount(), static_cast<int>(model.size())) << "round " << round;
        for (int row = 0; row < list->GetItemCount(); ++row) {
            const auto* record = reinterpret_cast<const RoomPlayer*>(list->GetItemData(row));
            ASSERT_EQ(std::memcmp(record, &model[static_cast<size_t>(row)], sizeof(RoomPlayer)), 0)
                << "round " << round << ", row " << row;
        }
    }
}

TEST_F(PlayerListTest, RowsAreDrawnInTheirColoursWithIcons)
{
    list->SetColumns("s:1:20,i:1:20,nick:2:80");
    RoomPlayer member = Player(2, "member", 0, 2), lapsed = Player(3, "lapsed", 0, 2), plain = Player(4, "plain");
    lapsed.base.memberleftdays = -1;
    member.game.status = 2;
    for (const RoomPlayer* p : {&member, &lapsed, &plain})
        list->InsertRow(p);
    // Seven more rows for the picture: statuses, identities and a player of relation 2.
    const int statuses[] = {1, 4, 8, 0x80000, 2, 1, 8};
    const int identities[] = {0, 4, 8, 16, 0, 2, 0};
    for (int i = 0; i < 7; ++i) {
        RoomPlayer more = Player(10 + i, ("玩家" + std::to_string(i)).c_str(), 0, identities[i]);
        more.game.status = statuses[i];
        list->InsertRow(&more);
    }
    Relation(16, 2);
    list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    parent.ShowWindow(SW_SHOW);
    QImage shot = Snapshot(*list);
    const QString shots = QCoreApplication::applicationDirPath() + "/../shots/controls";
    std::filesystem::create_directories(shots.toStdString());
    shot.save(shots + "/player-list-rows.png");
    CRect row0, row2;
    ASSERT_TRUE(list->GetSubItemRect(0, 2, LVIR_BOUNDS, row0));
    ASSERT_TRUE(list->GetSubItemRect(2, 2, LVIR_BOUNDS, row2));
    EXPECT_EQ(PixelAt(shot, row0.right - 2, row0.top + 1), COLORREF(0xF9F4F4));
    EXPECT_EQ(PixelAt(shot, row2.right - 2, row2.top + 1), COLORREF(0x93E9FF));
    // Text colours: the member's is blue, the lapsed member's the ordinary one.
    auto hasColour = [&](const CRect& cell, COLORREF colour) {
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                if (PixelAt(shot, x, y) == colour)
                    return true;
        return false;
    };
    CRect lapsedCell;
    list->GetSubItemRect(1, 2, LVIR_BOUNDS, lapsedCell);
    EXPECT_TRUE(hasColour(row0, 0x1754FA));
    EXPECT_FALSE(hasColour(lapsedCell, 0x1754FA));
    EXPECT_TRUE(hasColour(lapsedCell, 0x4D4545));
    // Icons: the member's identity cell shows image 6, the lapsed one none.
    CRect identity0, identity1;
    list->GetSubItemRect(0, 1, LVIR_BOUNDS, identity0);
    list->GetSubItemRect(1, 1, LVIR_BOUNDS, identity1);
    EXPECT_NE(PixelAt(shot, identity0.left + 1 + 8, identity0.top + 3 + 8), COLORREF(0xF9F4F4));
    EXPECT_EQ(PixelAt(shot, identity1.left + 1 + 8, identity1.top + 3 + 8), COLORREF(0xF9F4F4));
}

TEST_F(PlayerListTest, ARightClickReachesTheSinkOnceWithTheRowOrNone)
{
    list->SetColumns("s:1:20,i:1:20,nick:2:80");
    RoomPlayer other = Player(2, "other");
    list->InsertRow(&other);
    CRect row;
    list->GetSubItemRect(0, 2, LVIR_BOUNDS, row);
    QWidget* widget = list->GetWidget();
    SendMouse(widget, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(row.left + 5, row.top + 2));
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(row.left + 5, row.top + 2));
    SendMouse(widget, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(10, 250));
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(10, 250));
    std::vector<std::array<int, 4>> want{{2, row.left + 5, row.top + 2, 2}, {-1, 10, 250, 2}};
    EXPECT_EQ(sink.calls, want);
}

TEST_F(PlayerListTest, AThousandPlayersFromAWorkerThreadAreHandedToTheUiThread)
{
    list->SetColumns("s:1:20,i:1:20,score:15:60,nick:2:80");
    std::map<uint64_t, RoomPlayer> players;
    for (int i = 2; i < 1002; ++i) {
        RoomPlayer p = Player(i, "p", (i * 7919) % 1000);
        players[(uint64_t(1) << 32) | uint32_t(i)] = p;
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        list->UpdatePlayers(&players);
        RoomPlayer self = Player(1, "me", 3);
        list->AddOrUpdatePlayer(&self);
        list->SortDefault();
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(list->GetItemCount(), 1001);
    EXPECT_EQ(list->GetSortColumn(), 1);
    EXPECT_EQ(Order().front(), 1);
}
}  // namespace
