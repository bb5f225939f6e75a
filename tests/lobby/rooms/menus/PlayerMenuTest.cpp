// The player menu built from the server's template: the items each target gets, their texts,
// gray states, relation marks, gifts and game-master items, and a template tag in a nickname.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/util/LocalPlayer.h"
#include "lobby/rooms/page/PlayerMenu.h"

namespace {

using PlayerMenu::Entry;

// Build splits the template at commas into entries. For oneself, <99> yields a separator, <2>
// expands to the nickname and <601> to the membership line. The tags from <1002> to <1008> stand
// for commands that depend on the two players.
constexpr const char* kTemplate = "<1002>,<1003>,<1004>,<1005>,<1006>,<1007>,<1008>,<99>,昵称：<2>,<601>";

// The account text is derived from the number, so player 2 gets "acc2". A table and seat of -1
// mean the player sits nowhere. The nickname is copied without a length check, so keep test names
// short.
RoomPlayer Player(int32_t numberid, const char* nickname, int32_t table, int32_t seat, int32_t status)
{
    RoomPlayer p;
    p.numberid = numberid;
    p.areaid = 7;
    std::strcpy(p.base.nickname, nickname);
    std::snprintf(p.base.account, sizeof p.base.account, "acc%d", numberid);
    p.game.tableid = table;
    p.game.seat = seat;
    p.game.status = status;
    return p;
}

// Clearing the whole record first leaves the fields not set here at zero. The category picks the
// submenu and the currency picks the balance the price is held against: 2 is compared with coin2,
// 3 with coin3.
EntryListItem Gift(int32_t id, const char* name, int32_t category, int32_t currency, int32_t price)
{
    EntryListItem gift;
    std::memset(&gift, 0, sizeof gift);
    gift.key = id;
    std::strcpy(gift.name, name);
    gift.category = category;
    gift.currency = currency;
    gift.price = price;
    return gift;
}

// Whether the target is oneself is decided by numberid alone, so two players in one test need
// different numbers. Gifts and relation keep their defaults; a test that needs them sets them on
// the returned context before calling Build.
PlayerMenu::Context Menu(const RoomPlayer& target, const RoomPlayer& self)
{
    PlayerMenu::Context c;
    c.target = target;
    c.self = self;
    c.targetIsSelf = target.numberid == self.numberid;
    c.columnText = [](int32_t kind, const RoomPlayer& player) { return PlayerColumnText(kind, player, nullptr); };
    return c;
}

// Looks at the top-level items and one level into submenus, and returns null when the command is
// absent. The pointer refers into the given menu, so with a temporary from Build it may only be
// used inside the same full expression.
const Entry* Find(const std::vector<Entry>& menu, int command)
{
    for (const Entry& e : menu) {
        // The kind is checked too, so a separator or submenu heading never counts as a match
        // through its command field.
        if (e.kind == Entry::Item && e.command == command)
            return &e;
        for (const Entry& gift : e.items)
            if (gift.command == command)
                return &gift;
    }
    return nullptr;
}

// Flattens the top level into one comparable list: 0 stands for a separator and -1 for a submenu,
// whose gifts are not listed.
std::vector<int> Commands(const std::vector<Entry>& menu)
{
    std::vector<int> commands;
    for (const Entry& e : menu)
        commands.push_back(e.kind == Entry::Separator ? 0 : e.kind == Entry::Submenu ? -1 : e.command);
    return commands;
}

TEST(PlayerMenuTest, OneselfGetsTheFixedItemsAndNoPlayerCommands)
{
    const RoomPlayer self = Player(1, "我", 2, 0, 2);
    // The full template is used on purpose: its seven player tags must yield nothing for oneself
    // and leave no blank entries. Text-only lines share command 4049, which is why it appears
    // twice.
    const auto menu = PlayerMenu::Build(Menu(self, self), kTemplate);
    // Copy number, copy nickname, profile, the separator, the nickname line and the membership line.
    EXPECT_EQ(Commands(menu), (std::vector<int>{4075, 4076, 4077, 0, 4049, 4049}));
    EXPECT_EQ(menu[4].text, "昵称：我");
    EXPECT_EQ(menu[5].text, "普通权限");
    // Before the room's template has come (or an empty one): the fixed items alone.
    EXPECT_EQ(Commands(PlayerMenu::Build(Menu(self, self), "")), (std::vector<int>{4075, 4076, 4077}));
}

TEST(PlayerMenuTest, AWaitingPlayerAtAnotherTableIsJoinedAtThatTable)
{
    // Both players wait, but at tables 1 and 3. The template does contain <1003>, so the missing
    // 4027 below comes from the differing tables.
    const RoomPlayer self = Player(1, "我", 1, 0, 2);
    const RoomPlayer other = Player(2, "对手", 3, 1, 2);
    const auto menu = PlayerMenu::Build(Menu(other, self), kTemplate);
    const Entry* join = Find(menu, 4033);
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->text, "正在第3桌等待 （加入第3桌游戏）");
    EXPECT_FALSE(join->grayed);
    EXPECT_EQ(Find(menu, 4027), nullptr) << "no ask-to-leave for another table";
    EXPECT_NE(Find(menu, 4030), nullptr) << "a waiting player may invite a waiting player";
}

TEST(PlayerMenuTest, TheTableItemsFollowTheTargetsStatus)
{
    struct Case {
        int32_t status;
        const char* tags;
        int command;
        const char* text;
    };
    // The same two statuses run through both tags: <1004> gives a look-on command, <1005> only a
    // text line. Status 4 under <1005> gives the join command instead.
    const Case cases[] = {
        {0x80000, "<1004>", 4028, "正在第5桌旁观 （旁观第5桌）"},
        {8, "<1004>", 4028, "正在第5桌游戏 （旁观第5桌）"},
        {0x80000, "<1005>", 4049, "正在第5桌旁观"},
        {8, "<1005>", 4049, "正在第5桌游戏"},
        {4, "<1005>", 4033, "正在第5桌等待 （加入第5桌游戏）"},
    };
    const RoomPlayer self = Player(1, "我", -1, -1, 1);
    for (const Case& c : cases) {
        const auto menu = PlayerMenu::Build(Menu(Player(2, "对手", 5, 0, c.status), self), c.tags);
        const Entry* item = Find(menu, c.command);
        ASSERT_NE(item, nullptr) << c.tags << " " << c.status;
        EXPECT_EQ(item->text, c.text);
        // The look-on item opens the table items with a separator.
        EXPECT_EQ(menu[3].kind == Entry::Separator, c.command == 4028) << c.tags << " " << c.status;
    }
}

TEST(PlayerMenuTest, AskToLeaveIsGrayUnlessAMemberSitsAtTheTable)
{
    RoomPlayer self = Player(1, "我", 4, 0, 2);
    RoomPlayer other = Player(2, "对手", 4, 1, 2);
    // An item that may not be used is grayed, not left out. Find's result is used without a null
    // check here, so a missing item would crash the test instead of failing it.
    EXPECT_TRUE(Find(PlayerMenu::Build(Menu(other, self), "<1003>"), 4027)->grayed);
    self.base.identity = 2;
    EXPECT_FALSE(Find(PlayerMenu::Build(Menu(other, self), "<1003>"), 4027)->grayed);
    // A player in a round, left on auto-play or looking on cannot be asked to leave; one waiting can.
    for (const int32_t status : {8, 0x20000, 0x80000, 4}) {
        // The signed-in player is still a waiting member at table 4, so only the target's status
        // can change the result.
        other.game.status = status;
        EXPECT_EQ(Find(PlayerMenu::Build(Menu(other, self), "<1003>"), 4027)->grayed, status != 4) << status;
    }
    // The target waits again from here on, so the remaining gray results come from the signed-in
    // player's own state.
    other.game.status = 2;
    self.game.status = 0x80000;
    EXPECT_TRUE(Find(PlayerMenu::Build(Menu(other, self), "<1003>"), 4027)->grayed) << "a looker-on";
    self.base.memberleftdays = -1;
    // Back to waiting with identity still 2, so the negative days left are the only reason for
    // gray.
    self.game.status = 2;
    EXPECT_TRUE(Find(PlayerMenu::Build(Menu(other, self), "<1003>"), 4027)->grayed) << "a lapsed member";
}

TEST(PlayerMenuTest, WhisperAloneShowsItsDefaultAndOtherwiseTheItemsTextGrayed)
{
    const RoomPlayer self = Player(1, "我", -1, -1, 1);
    const RoomPlayer other = Player(2, "对手", -1, -1, 1);
    std::string text;
    bool grayed = false;
    EXPECT_EQ(PlayerMenu::FilterMenuItem(Menu(other, self), "<1002>", text, grayed), PlayerMenu::kWhisper);
    EXPECT_EQ(text, "悄悄话");
    EXPECT_TRUE(grayed);
    // With other text around it, the whisper tag is dropped and <2> becomes the nickname, which
    // turns "<1002>和<2>说" into "和对手说".
    EXPECT_EQ(PlayerMenu::FilterMenuItem(Menu(other, self), "<1002>和<2>说", text, grayed), PlayerMenu::kWhisper);
    EXPECT_EQ(text, "和对手说");
    EXPECT_TRUE(grayed);
}

TEST(PlayerMenuTest, GiftsAreGrayAboveTheBalanceAndHiddenFromASeatedPlayer)
{
    RoomPlayer self = Player(1, "我", -1, -1, 1);
    self.value.coin2 = 100;
    self.value.coin3 = 50;
    RoomPlayer other = Player(2, "对手", -1, -1, 1);
    PlayerMenu::Context c = Menu(other, self);
    // A gift's command is 4124 plus its id, so ids 3 to 6 give 4127 to 4130. Id -49 would land on
    // 4075, the command of the fixed copy-number item.
    c.gifts = {{3, Gift(3, "玫瑰", 1, 2, 100)},
               {4, Gift(4, "郁金香", 1, 2, 101)},
               {5, Gift(5, "道具", 2, 3, 50)},
               {6, Gift(6, "财神卡", 3, 3, 51)},
               {-49, Gift(-49, "坏礼物", 1, 2, 1)}};
    c.relation = 1;
    const auto menu = PlayerMenu::Build(c, "<1007>,<1008>");
    ASSERT_EQ(Commands(menu), (std::vector<int>{4075, 4076, 4077, -1, -1, -1, 4031, 4032}));
    EXPECT_EQ(menu[3].text, "赠送鲜花");
    EXPECT_EQ(menu[4].text, "赠送道具");
    EXPECT_EQ(menu[5].text, "赠送财神卡");
    ASSERT_EQ(menu[3].items.size(), 2u) << "a negative gift id is never listed";
    EXPECT_FALSE(Find(menu, 4127)->grayed) << "a price equal to the balance";
    EXPECT_TRUE(Find(menu, 4128)->grayed) << "one unit more";
    EXPECT_FALSE(Find(menu, 4129)->grayed);
    EXPECT_TRUE(Find(menu, 4130)->grayed);
    EXPECT_TRUE(menu[6].relationIcon) << "followed";
    EXPECT_FALSE(menu[7].relationIcon);

    // Only the signed-in player's seat changes. The three gift submenus go, while the relation
    // items 4031 and 4032 stay.
    c.self.game.tableid = 2;
    c.self.game.seat = 1;
    EXPECT_EQ(Commands(PlayerMenu::Build(c, "<1007>,<1008>")), (std::vector<int>{4075, 4076, 4077, 4031, 4032}));
}

TEST(PlayerMenuTest, GameMasterItemsNeedLevelEightWithAValidMembership)
{
    const RoomPlayer other = Player(2, "对手", -1, -1, 1);
    struct Case {
        int32_t identity, daysLeft;
        bool gm;
    } cases[] = {{7, 10, false}, {8, -1, false}, {8, 0, true}, {16, 3, true}};
    for (const Case& c : cases) {
        RoomPlayer self = Player(1, "我", -1, -1, 1);
        self.base.identity = c.identity;
        self.base.memberleftdays = c.daysLeft;
        // The template is empty, so these items are shown not to depend on any tag.
        const auto menu = PlayerMenu::Build(Menu(other, self), "");
        EXPECT_EQ(Find(menu, 4122) != nullptr, c.gm) << c.identity << " " << c.daysLeft;
        EXPECT_EQ(Find(menu, 4123) != nullptr, c.gm);
    }
}

TEST(PlayerMenuTest, ANicknameThatReadsLikeATagIsShownAsText)
{
    const RoomPlayer self = Player(1, "我", 4, 0, 2);
    // Both sit at table 4, where a real <1003> would yield the ask-to-leave item. An inserted
    // nickname must not be scanned for tags again.
    for (const char* nickname : {"<1003>", "<99>", "<1053>", "<2>"}) {
        const RoomPlayer other = Player(2, nickname, 4, 1, 2);
        const auto menu = PlayerMenu::Build(Menu(other, self), "玩家<2>");
        // Three fixed items plus one text line; a nickname read as a tag could change the count or
        // the command.
        ASSERT_EQ(menu.size(), 4u) << nickname;
        EXPECT_EQ(menu[3].kind, Entry::Item);
        EXPECT_EQ(menu[3].command, 4049) << nickname << " must not become a command";
        EXPECT_EQ(menu[3].text, std::string("玩家") + nickname);
    }
}

// A column tag is a number as "%ld" writes it: with a leading zero it is the template's own text.
TEST(PlayerMenuTest, ATagWithALeadingZeroIsText)
{
    const RoomPlayer self = Player(1, "我", 4, 0, 2);
    const RoomPlayer other = Player(2, "他", 4, 1, 2);
    // Only "<2>" is replaced. "<0601>" stays as written too, although "<601>" would give the
    // membership line.
    const std::pair<const char*, std::string> cases[] = {
        {"昵称<2>", "昵称他"}, {"昵称<02>", "昵称<02>"}, {"昵称<002>", "昵称<002>"}, {"<0601>", "<0601>"}};
    for (const auto& [item, shown] : cases) {
        const auto menu = PlayerMenu::Build(Menu(other, self), item);
        ASSERT_EQ(menu.size(), 4u) << item;
        EXPECT_EQ(menu[3].text, shown) << item;
    }
}

TEST(PlayerMenuTest, InvitationsNeedTheSignedInPlayerWaitingAtATable)
{
    struct Case {
        int32_t selfStatus, selfTable;
        int32_t targetTable, targetStatus;
        // An invitation needs the signed-in player at a table with status 2 or 4, and a target who
        // is not at that same table. A target with status 8 or 0x20000 cannot be invited, but one
        // looking on elsewhere (0x80000) can.
        bool invite;
    } cases[] = {
        {2, 1, -1, 1, true},        {4, 1, 3, 0x80000, true}, {8, 1, -1, 1, false},  {2, 1, -1, 8, false},
        {2, 1, -1, 0x20000, false}, {2, 1, 1, 2, false},      {1, -1, -1, 1, false},
    };
    for (const Case& c : cases) {
        // A player without a table gets seat -1 as well, so that table and seat agree.
        const RoomPlayer self = Player(1, "我", c.selfTable, c.selfTable == -1 ? -1 : 0, c.selfStatus);
        const RoomPlayer other = Player(2, "对手", c.targetTable, c.targetTable == -1 ? -1 : 1, c.targetStatus);
        EXPECT_EQ(Find(PlayerMenu::Build(Menu(other, self), "<1006>"), 4030) != nullptr, c.invite)
            << c.selfStatus << " " << c.targetTable << " " << c.targetStatus;
    }
}

}  // namespace
