// The signed-in player's record and relations, and the level, icon, activity and column texts.
#include "foundation/util/LocalPlayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>

namespace {

// Checks the player texts and the CLocalPlayer store against expected values, mostly laid out as
// tables. The level, icon and column functions work on their arguments alone, while ActivityText
// reads the player held in the global g_localPlayer. The store tests build a CLocalPlayer of their
// own, so the relations and texts they set do not reach other tests. SamplePlayer feeds the column
// test with values chosen to show which field each column number reads.
TEST(LocalPlayerTest, LevelFromExperience)
{
    // The rows sit on both sides of the level limits. In this table level L ends at experience 10
    // * L * (L + 4): level 2 ends at 10 * 2 * 6 = 120, so 121 is level 3. Input at or below zero
    // gives level 1, and from 40921 on the level stays 63.
    const struct {
        int32_t experience;
        int32_t level;
    } cases[] = {{INT_MIN, 1}, {-5, 1},     {0, 1},      {50, 1},     {51, 2},      {120, 2},
                 {121, 3},     {210, 3},    {450, 5},    {1400, 10},  {1401, 11},   {4800, 20},
                 {38400, 60},  {39650, 61}, {40920, 62}, {40921, 63}, {INT_MAX, 63}};
    for (const auto& c : cases)
        EXPECT_EQ(LevelFromExperience(c.experience), c.level) << c.experience;
}

// The text is the level written in base 4, with each digit spelled as a repeated icon: "0" stands
// for 16 levels, "1" for 4 and "2" for one. Level 35 = 2 * 16 + 0 * 4 + 3 gives "00222". Levels
// below 1 give no icon.
TEST(LocalPlayerTest, LevelIconText)
{
    const struct {
        int32_t level;
        const char* icons;
    } cases[] = {{-1, ""},  {0, ""},    {1, "2"},    {3, "222"},    {4, "1"},
                 {16, "0"}, {20, "01"}, {21, "012"}, {35, "00222"}, {63, "000111222"}};
    for (const auto& c : cases)
        EXPECT_EQ(LevelIconText(c.level), c.icons) << c.level;
}

TEST(LocalPlayerTest, ActivityTextFromTheSignedInPlayersExperience)
{
    RoomPlayer self;
    // Experience is counted in tenths of a day, so 51 reads as 5.1.
    self.value.experience = 51;
    g_localPlayer.SetSelf(self);
    EXPECT_EQ(ActivityText(), "活跃：5.1天   等级：2   距离升级：7.9");
    // Far beyond the start of level 63, the last one, so the distance to the next level is 0.0 and
    // not negative.
    self.value.experience = 50000;
    g_localPlayer.SetSelf(self);
    EXPECT_EQ(ActivityText(), "活跃：5000.0天   等级：63   距离升级：0.0");
    // g_localPlayer outlives this test, so an empty record replaces the player set here.
    g_localPlayer.SetSelf(RoomPlayer());
}

// Fills the fields with mostly distinct numbers, many equal to the column that shows them, so a
// column reading the wrong field gives a visibly wrong text.
RoomPlayer SamplePlayer()
{
    RoomPlayer p;
    std::strcpy(p.base.account, "acc");
    std::strcpy(p.base.nickname, "昵称");
    p.base.sex = 1;
    p.base.avatar = 4, p.base.clientavatar = 5, p.base.identity = 2, p.base.baseextra = 7;
    p.base.memberleftdays = 8, p.base.memberdays = 9;
    // The order is that of the record's members, not of the columns: 44 stands before 42 and 43
    // here, yet columns 42 to 44 read in sequence.
    p.value = {1400, 0, 11, 12, 13, 14, 41, 44, 42, 43};
    p.game.score = 15, p.game.wins = 1, p.game.losses = 1, p.game.draws = 2, p.game.status = 21;
    // Seat 0 is a real seat and must show as "0"; a fresh record holds -1 instead.
    p.game.matchid = 22, p.game.tableid = 23, p.game.seat = 0, p.game.gameexperience = 25;
    p.game.gameduration = 26, p.game.ext1 = 27, p.game.ext2 = 28, p.game.ext3 = 29, p.game.ext4 = 30;
    p.game.extra1 = 31, p.game.extra2 = 32, p.game.extra3 = 33;
    p.numberid = 34, p.areaid = 35;
    return p;
}

TEST(LocalPlayerTest, PlayerColumnTextOfEveryKind)
{
    const RoomPlayer p = SamplePlayer();
    // The array index is the column number. Some entries are derived: 16 is the games played, 1 +
    // 1 + 2 = 4, 17 the share won, 1 / 4 = 25.00%, and 40 the level for experience 1400, which is
    // 10. Columns 37 and 39 show "-" because no title table is passed.
    const char* expected[] = {"",   "acc", "昵称", "男", "4",  "5",      "2",  "7",  "8",  "9",  "1400", "11",
                              "12", "13",  "14",   "15", "4",  "25.00%", "1",  "1",  "2",  "21", "22",   "23",
                              "0",  "25",  "26",   "27", "28", "29",     "30", "31", "32", "33", "34",   "35",
                              "1",  "-",   "会员", "-",  "10", "41",     "42", "43", "44", ""};
    // Kind 45 lies past the last column and, like -1 below, gives an empty text.
    for (int32_t kind = 0; kind <= 45; ++kind)
        EXPECT_EQ(PlayerColumnText(kind, p, nullptr), expected[kind]) << "kind " << kind;
    EXPECT_EQ(PlayerColumnText(-1, p, nullptr), "");
}

TEST(LocalPlayerTest, PlayerColumnTextSpecialValues)
{
    RoomPlayer p;
    EXPECT_EQ(PlayerColumnText(23, p, nullptr), "") << "not at a table";
    EXPECT_EQ(PlayerColumnText(24, p, nullptr), "") << "not seated";
    EXPECT_EQ(PlayerColumnText(29, p, nullptr), "-") << "ext3 0";
    EXPECT_EQ(PlayerColumnText(17, p, nullptr), "100%") << "no game played";
    // 1 win in 20 games is 5%. The leading space pads the text to the width of "25.00%".
    p.game.wins = 1, p.game.losses = 19;
    EXPECT_EQ(PlayerColumnText(17, p, nullptr), " 5.00%");
    // The sex as a room's or the player's own record carries it (the character digit) and as the
    // number a record made elsewhere holds.
    const struct {
        int8_t sex;
        const char* text;
    } sexes[] = {{'0', "女"}, {'1', "男"}, {0, "女"}, {1, "男"}, {2, "未知"}, {'2', "未知"}, {-1, "未知"}};
    for (const auto& c : sexes) {
        p.base.sex = c.sex;
        EXPECT_EQ(PlayerColumnText(3, p, nullptr), c.text) << int(c.sex);
    }
    // Column 38 shows the name and column 6 the number. A membership with 0 days left still
    // counts; with negative days, an identity above 1 turns into -1 and loses its name, while 1
    // stays 1. An unlisted identity such as 32 gets the ordinary name but keeps its number.
    const struct {
        int32_t identity;
        int32_t left;
        const char* name;
        const char* number;
    } identities[] = {{0, 0, "普通权限", "0"},  {2, 0, "会员", "2"},       {4, 3, "高级会员", "4"},
                      {8, 1, "网管", "8"},      {16, 1, "高级网管", "16"}, {2, -1, "普通权限", "-1"},
                      {1, -1, "普通权限", "1"}, {32, 1, "普通权限", "32"}};
    for (const auto& c : identities) {
        p.base.identity = c.identity;
        p.base.memberleftdays = c.left;
        EXPECT_EQ(PlayerColumnText(38, p, nullptr), c.name) << c.identity << "/" << c.left;
        EXPECT_EQ(PlayerColumnText(6, p, nullptr), c.number) << c.identity << "/" << c.left;
    }
}

TEST(LocalPlayerTest, PlayerColumnTitles)
{
    std::vector<LevelTitle> titles(2);
    std::strcpy(titles[0].title, "新手");
    titles[0].threshold = 100;
    std::strcpy(titles[1].title, "高手");
    titles[1].threshold = 500;
    const std::vector<LevelTitle> none;
    RoomPlayer p;
    // The two columns treat a threshold differently. Column 37 looks for a value below it, so 100
    // already belongs to the second title, and 500 is past the last one and gives "--". Column 39
    // includes the threshold, so 100 keeps the first title, and a score past the last threshold,
    // such as 600, keeps the last title.
    const struct {
        int32_t kind;
        int32_t value;  // ext3 for kind 37, score for kind 39
        const std::vector<LevelTitle>* table;
        const char* title;
    } cases[] = {{37, 50, &titles, "新手"},  {37, 100, &titles, "高手"}, {37, 499, &titles, "高手"},
                 {37, 500, &titles, "--"},   {39, 100, &titles, "新手"}, {39, 101, &titles, "高手"},
                 {39, 600, &titles, "高手"}, {37, 5, nullptr, "-"},      {39, 5, &none, "-"}};
    for (const auto& c : cases) {
        // Both fields get the value, since each column reads just one of them.
        p.game.ext3 = c.value;
        p.game.score = c.value;
        EXPECT_EQ(PlayerColumnText(c.kind, p, c.table), c.title) << c.kind << "/" << c.value;
    }
}

// The area must match first; after that either an equal numberid or an equal account is enough.
// The steps change one field at a time to show each condition alone.
TEST(LocalPlayerTest, IsSelfByAreaThenNumberidThenAccount)
{
    CLocalPlayer local;
    RoomPlayer self;
    self.areaid = 1, self.numberid = 100;
    std::strcpy(self.base.account, "me");
    local.SetSelf(self);
    RoomPlayer other = self;
    EXPECT_FALSE(local.IsSelf(nullptr));
    std::strcpy(other.base.account, "else");
    EXPECT_TRUE(local.IsSelf(&other)) << "same ids, another account";
    other.numberid = 101;
    EXPECT_FALSE(local.IsSelf(&other));
    std::strcpy(other.base.account, "me");
    EXPECT_TRUE(local.IsSelf(&other)) << "same account, another numberid";
    other.numberid = 100;
    other.areaid = 2;
    EXPECT_FALSE(local.IsSelf(&other)) << "another area never is";
}

TEST(LocalPlayerTest, RelationsByAreaAndNumberid)
{
    CLocalPlayer local;
    EXPECT_EQ(local.GetRelation(1, 2), 0);
    local.SetRelation(1, 2, 1);
    // The swapped pair must be an entry of its own, and so must the negative ids: the key keeps
    // area and numberid apart, with their signs.
    local.SetRelation(2, 1, 2);
    local.SetRelation(-1, -2, 2);
    EXPECT_EQ(local.GetRelation(1, 2), 1);
    EXPECT_EQ(local.GetRelation(2, 1), 2);
    EXPECT_EQ(local.GetRelation(-1, -2), 2);
    local.SetRelation(1, 2, 2);
    EXPECT_EQ(local.GetRelation(1, 2), 2) << "replaces the earlier value";
    EXPECT_EQ(local.GetRelation(1, 3), 0);

    // Only a value GetRelation did not already answer counts as a change.
    const uint64_t changes = local.GetRelationChanges();
    local.SetRelation(1, 2, 2);
    // No relation is stored for this pair, so GetRelation already answers 0 and setting 0 changes
    // nothing.
    local.SetRelation(1, 3, 0);
    EXPECT_EQ(local.GetRelationChanges(), changes);
    local.SetRelation(1, 3, 1);
    // Setting 0 on a stored relation does count, which makes two changes with the line before.
    local.SetRelation(1, 2, 0);
    EXPECT_EQ(local.GetRelationChanges(), changes + 2);
}

// Every player a server names may get a relation: none is not stored, and the table stops at its
// bound, so a flood of relations leaves it flat.
TEST(LocalPlayerTest, RelationsOfAFloodOfPlayersStayBounded)
{
    CLocalPlayer local;
    for (int32_t numberid = 0; numberid < 50000; ++numberid)
        local.SetRelation(1, numberid, 0);
    EXPECT_EQ(local.GetRelationCount(), 0u) << "none is not stored";
    for (int32_t numberid = 0; numberid < 50000; ++numberid)
        local.SetRelation(1, numberid, 1);
    EXPECT_EQ(local.GetRelationCount(), CLocalPlayer::kMaxRelations);
    EXPECT_EQ(local.GetRelation(1, 0), 1);
    EXPECT_EQ(local.GetRelation(1, 49999), 0) << "beyond the bound";
    // The bound applies to new entries alone. With the table full, numberid 0 can still change its
    // value, and setting it to 0 removes the entry, which makes room for 49999.
    local.SetRelation(1, 0, 2);
    EXPECT_EQ(local.GetRelation(1, 0), 2) << "a stored one still changes";
    local.SetRelation(1, 0, 0);
    local.SetRelation(1, 49999, 1);
    EXPECT_EQ(local.GetRelation(1, 49999), 1) << "none frees its place";
    EXPECT_EQ(local.GetRelationCount(), CLocalPlayer::kMaxRelations);
}

TEST(LocalPlayerTest, ExchangeTextIsCutTo255Bytes)
{
    CLocalPlayer local;
    EXPECT_EQ(local.GetExchangeText(), "");
    local.SetExchangeText("1:10");
    EXPECT_EQ(local.GetExchangeText(), "1:10");
    std::string longText(400, 'x');
    local.SetExchangeText(longText.c_str());
    EXPECT_EQ(local.GetExchangeText(), std::string(255, 'x'));
}

// The dispatcher thread writes while the UI thread reads; the lock keeps both whole.
TEST(LocalPlayerTest, ReadersAndWritersOnSeveralThreads)
{
    CLocalPlayer local;
    std::thread writer([&] {
        for (int32_t i = 0; i < 2000; ++i) {
            local.SetRelation(1, i, 1);
            // Both coins are written within one UpdateSelf call, so a reader that ever sees them
            // differ has caught a half-made update.
            local.UpdateSelf([i](RoomPlayer& self) {
                self.value.coin2 = i;
                self.value.coin3 = i;
            });
        }
    });
    int32_t mismatches = 0;
    for (int32_t i = 0; i < 2000; ++i) {
        // GetSelf hands out a copy, so the two coins compared below come from the same moment.
        RoomPlayer self = local.GetSelf();
        mismatches += self.value.coin2 != self.value.coin3;
        // What these two calls answer depends on timing, so it is not checked; they are here to
        // run against the writer.
        local.GetRelation(1, i);
        local.IsSelf(&self);
    }
    // The last relation can be relied on only after the writer has ended.
    writer.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(local.GetRelation(1, 1999), 1);
}

}  // namespace
