// The development hall's tables as the lobbies see them: rounds that start and end, records with the
// accounts' values, locked tables, removals, invitations, relations, the find-player card, props,
// gifts and blessings.
#include "DevHallFixture.h"

#include "tools/devhall/RoomServices.h"

#include <algorithm>

using namespace devhalltest;

namespace {

constexpr int32_t kPlaying = 8, kSeated = 2;

// The three int32 of a table's restart (18050): matchid, table, and 1 a round starts, 0 it ended.
std::vector<int32_t> ReadRestart(const Frame& frame)
{
    BodyReader in(frame.body);
    return {in.I32(), in.I32(), in.I32()};
}

// The statuses the link heard for the player (18070), in order.
std::vector<int32_t> StatusesOf(SimLink& link, int32_t numberid)
{
    std::vector<int32_t> statuses;
    for (const Frame& frame : link.Frames()) {
        BodyReader in(frame.body);
        in.I32();
        in.I32();
        if (frame.id == 18070 && in.I32() == numberid)
            statuses.push_back(ReadStatus(frame));
    }
    return statuses;
}

// 18001: the link asks for the room's table list (18021) or players (18022).
void Ask(SimLink& link, int32_t requested)
{
    const std::vector<uint8_t> body = BodyWriter().I32(101).I32(requested).I32(0).I32(0).I32(0).Data();
    link.SendFrame(18001, body.data(), static_cast<int>(body.size()));
}

// The room's player records the link gets when it asks for them (18001, 18022).
std::vector<PlayerRecord> AskPlayers(SimLink& link)
{
    const int before = link.CountOf(18022);
    Ask(link, 18022);
    Frame page;
    if (!link.WaitFrame(18022, kWaitMs, &page, before))
        return {};
    return ReadPlayerPage(page);
}

PlayerRecord RecordOf(const std::vector<PlayerRecord>& records, int32_t numberid)
{
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const PlayerRecord& record) { return record.numberid == numberid; });
    return found == records.end() ? PlayerRecord() : *found;
}

// Whether the table is locked in the room's table list the link gets when it asks for it.
bool ListedLocked(SimLink& link, int32_t tableid)
{
    const int before = link.CountOf(18021);
    Ask(link, 18021);
    Frame list;
    if (!link.WaitFrame(18021, kWaitMs, &list, before))
        return false;
    BodyReader in(list.body);
    in.I32();
    const int32_t count = in.I32();
    in.I32();
    in.I32();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = in.I32();
        in.I32();
        in.Text();
        const uint8_t locked = in.U8();
        in.I32();
        in.Text();
        if (id == tableid)
            return locked != 0;
    }
    return false;
}

// The n-th (from 0) result of the request id the link got, waited for.
bool WaitResultOf(SimLink& link, int32_t pid, int n, Result* result)
{
    return WaitUntil([&] {
        int seen = 0;
        for (const Frame& frame : link.Frames())
            if (frame.id == 6 && ReadResult(frame).pid == pid && seen++ == n) {
                *result = ReadResult(frame);
                return true;
            }
        return false;
    });
}

// The lines of the room's chat in the hall's own words the link got: system messages (channel 1),
// which the game client shows as such, not in the game master's name (channel 0x10000).
std::vector<std::string> HallLines(SimLink& link)
{
    std::vector<std::string> lines;
    for (const Frame& frame : link.Frames())
        if (frame.id == 18003 && ReadChat(frame).channel == 1)
            lines.push_back(devhall::Utf8(ReadChat(frame).text));
    return lines;
}

class DevHallTablesTest : public DevHallRoomTest {
protected:
    // Both sample players seated at the table, their game clients joined: the round starts.
    void StartRound(SimLink& first, SimLink& second, int32_t tableid)
    {
        Sit(first, 10001, tableid, 0);
        Sit(second, 10002, tableid, 1);
        ASSERT_TRUE(WaitUntil([&] {
            int32_t table = 0, seat = 0;
            return hall.Rooms().SeatOf(kRoom, 10002, &table, &seat) && table == tableid;
        }));
        for (SimLink* link : {&first, &second})
            Send(*link, 20001, BodyWriter().I32(kRoom));
        ASSERT_TRUE(first.WaitFrame(18040, kWaitMs));
    }
};

// A round's start stops the seated players' lobbies from standing them up (18050 with 1) and
// marks them playing for the whole room (status 8); its end (18050 with 0) seats them again; the
// room's records say the same, and everyone in the room hears the players' new beans and rounds.
TEST_F(DevHallTablesTest, ARoundsStartAndEndReachTheTablesLobbiesAndTheWholeRoom)
{
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    auto other = Enter(10900, "gm789");
    ASSERT_NO_FATAL_FAILURE(StartRound(*first, *second, 4));
    for (SimLink* link : {first.get(), second.get()}) {
        Frame restart;
        ASSERT_TRUE(link->WaitFrame(18050, kWaitMs, &restart));
        EXPECT_EQ(ReadRestart(restart), (std::vector<int32_t>{kRoom, 4, 1}));
    }
    ASSERT_TRUE(
        WaitUntil([&] { return StatusesOf(*other, 10001).size() == 2 && StatusesOf(*other, 10002).size() == 2; }));
    for (int32_t numberid : {10001, 10002})
        EXPECT_EQ(StatusesOf(*other, numberid), (std::vector<int32_t>{kSeated, kPlaying})) << numberid;
    const std::vector<PlayerRecord> playing = AskPlayers(*other);
    EXPECT_EQ(RecordOf(playing, 10001).game[4], kPlaying);
    EXPECT_EQ(RecordOf(playing, 10900).game[4], 1);
    EXPECT_EQ(other->CountOf(18050), 0) << "only the table's lobbies stand players up";

    SendGame(*second, {'R', 0});
    ASSERT_EQ(hall.SampleGame().WaitResult(kRoom, kWaitMs, 4), 0);
    for (SimLink* link : {first.get(), second.get()}) {
        Frame restart;
        ASSERT_TRUE(link->WaitFrame(18050, kWaitMs, &restart, 1));
        EXPECT_EQ(ReadRestart(restart), (std::vector<int32_t>{kRoom, 4, 0}));
    }
    ASSERT_TRUE(
        WaitUntil([&] { return StatusesOf(*other, 10001).size() == 3 && StatusesOf(*other, 10002).size() == 3; }));
    EXPECT_EQ(StatusesOf(*other, 10001).back(), kSeated);
    EXPECT_EQ(StatusesOf(*other, 10002).back(), kSeated);
    // The player in the room but not at the table hears both players' new beans and rounds.
    ASSERT_TRUE(WaitUntil([&] { return other->CountOf(12) == 2; }));
    const std::vector<PlayerRecord> after = AskPlayers(*other);
    EXPECT_EQ(RecordOf(after, 10001).values[4], 20000 + devhall::RoundResults::kStake);
    EXPECT_EQ(RecordOf(after, 10002).game[2], 1) << "a round lost";
    EXPECT_EQ(RecordOf(after, 10002).game[4], kSeated);

    // The next round starts and tells the table again.
    SendGame(*first, {'A', 0});
    SendGame(*second, {'A', 0});
    ASSERT_TRUE(first->WaitFrame(18050, kWaitMs, nullptr, 2));
    Frame restart;
    ASSERT_TRUE(second->WaitFrame(18050, kWaitMs, &restart, 2));
    EXPECT_EQ(ReadRestart(restart), (std::vector<int32_t>{kRoom, 4, 1}));
}

// The room's records carry what the accounts hold: the coins, the bank, the flowers and the card's
// picture, as they are when the record is written.
TEST_F(DevHallTablesTest, TheRoomsRecordsCarryTheAccountsValuesAsTheyAreNow)
{
    auto first = Enter(10001, "hall123");
    const devhall::Account account = *hall.Accounts().FindById(10001);
    const PlayerRecord own = RecordOf(AskPlayers(*first), 10001);
    EXPECT_EQ(own.account, "player1");
    EXPECT_EQ(own.base[0], account.avatar);
    EXPECT_EQ(own.base[1], account.head);
    const int32_t values[] = {0, 0, account.coin1, account.coin2, account.coin3, account.bankcoin3, 0, account.flowers};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(own.values[i], values[i]) << "value " << i;
    EXPECT_EQ(account.coin2, 500);
    EXPECT_EQ(account.bankcoin3, 50000);
    EXPECT_EQ(account.flowers, 30);

    devhall::Account changed = account;
    changed.coin2 = 777;
    changed.bankcoin3 = 41000;
    changed.head = 6;
    hall.Accounts().Update(changed);
    auto second = Enter(10002, "hall456");
    const PlayerRecord seen = RecordOf(AskPlayers(*second), 10001);
    EXPECT_EQ(seen.values[3], 777);
    EXPECT_EQ(seen.values[5], 41000);
    EXPECT_EQ(seen.base[1], 6);
}

// The first to sit at an empty table locks it with the password of its table options: a newcomer
// needs it to sit or look on, the lock shows in the table list and the seat changes, and the
// table opens once its seats are empty.
TEST_F(DevHallTablesTest, ALockedTableTakesNewcomersOnlyWithItsPassword)
{
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    Send(*first, 18071, OptionsBody(10001, "secret", 0));
    ASSERT_TRUE(WaitUntil([&] { return !hall.Rooms().TableOptions(10001).empty(); }));
    Sit(*first, 10001, 6, 0);
    Frame change;
    ASSERT_TRUE(second->WaitFrame(18030, kWaitMs, &change));
    BodyReader in(change.body);
    for (int i = 0; i < 5; ++i)
        in.I32();
    EXPECT_EQ(in.U8(), 0) << "no old table";
    in.I32();
    in.I32();
    EXPECT_EQ(in.U8(), 1) << "table 6 is locked";
    EXPECT_EQ(in.Text(), "") << "its password goes to nobody";
    EXPECT_TRUE(ListedLocked(*second, 6));

    Sit(*second, 10002, 6, 1);
    Sit(*second, 10002, 6, 1, "wrong");
    Sit(*second, 10002, 6, 0, "wrong", true);
    const int32_t reasons[] = {98032, 98032, 98013};
    for (int i = 0; i < 3; ++i) {
        Result refused{};
        ASSERT_TRUE(WaitResultOf(*second, 18030, i, &refused)) << i;
        EXPECT_EQ(refused.reason, reasons[i]) << i;
    }
    Sit(*second, 10002, 6, 1, "secret");
    EXPECT_TRUE(WaitUntil([&] {
        int32_t table = 0, seat = 0;
        return hall.Rooms().SeatOf(kRoom, 10002, &table, &seat) && table == 6 && seat == 1;
    }));

    // The table stays locked while one seat is held, and opens when both have left.
    Sit(*first, 10001, -1, -1);
    ASSERT_TRUE(WaitUntil([&] { return StatusesOf(*second, 10001).size() >= 2; }));
    EXPECT_TRUE(hall.Rooms().Locked(kRoom, 6));
    Sit(*second, 10002, -1, -1);
    ASSERT_TRUE(WaitUntil([&] { return !hall.Rooms().Locked(kRoom, 6); }));
    EXPECT_FALSE(ListedLocked(*first, 6));
    // A player without a password leaves a table open.
    Sit(*second, 10002, 7, 0);
    ASSERT_TRUE(WaitUntil([&] { return StatusesOf(*first, 10002).size() >= 3; }));
    EXPECT_FALSE(hall.Rooms().Locked(kRoom, 7));
}

// A member at a table removes a seated player from it (the removed one hears who and from which
// seat before it stands up); a player who is no member cannot. An invitation reaches the invited
// player unless its table options take none, or only those of the players it follows.
TEST_F(DevHallTablesTest, AMemberRemovesAPlayerAndInvitationsFollowTheInvitedPlayersOptions)
{
    auto master = Enter(10900, "gm789");  // identity 8: a member
    auto player = Enter(10001, "hall123");
    Sit(*master, 10900, 3, 0);
    Sit(*player, 10001, 3, 1);
    ASSERT_TRUE(WaitUntil([&] { return StatusesOf(*master, 10001).size() == 1; }));
    Send(*player, 18031, BodyWriter().I32(kRoom).I32(2).I32(10001).I32(kArea).I32(3).I32(0));
    Send(*master, 18031, BodyWriter().I32(kRoom).I32(2).I32(10900).I32(kArea).I32(3).I32(1));
    Result removed{};
    ASSERT_TRUE(WaitResultOf(*player, 18031, 0, &removed));
    EXPECT_EQ(removed.reason, 2);
    EXPECT_EQ(removed.ext1, kRoom);
    EXPECT_EQ(removed.ext2, kArea);
    EXPECT_EQ(removed.ext3, 10900);
    const int resultPlace = NextFrame(*player, -1,
                                      [](const Frame& f) { return f.id == 6 && ReadResult(f).pid == 18031; });
    const int standPlace = NextFrame(*player, -1, [](const Frame& f) {
        return f.id == 18030 && ReadSeatChange(f).numberid == 10001 && ReadSeatChange(f).tableid == -1;
    });
    EXPECT_LT(resultPlace, standPlace) << "told while it still holds the seat";
    int32_t table = 0, seat = 0;
    EXPECT_TRUE(hall.Rooms().SeatOf(kRoom, 10900, &table, &seat)) << "the one who is no member removed nobody";
    EXPECT_FALSE(hall.Rooms().SeatOf(kRoom, 10001, &table, &seat));

    const auto invite = [&] {
        Send(*master, 18031, BodyWriter().I32(kRoom).I32(3).I32(10001).I32(kArea).I32(3).I32(0));
    };
    invite();
    Result invitation{};
    ASSERT_TRUE(WaitResultOf(*player, 18031, 1, &invitation));
    EXPECT_EQ(invitation.reason, 3);
    EXPECT_EQ(invitation.ext3, 10900) << "from the inviter";
    EXPECT_EQ(invitation.ext4, 3) << "to its table";
    EXPECT_EQ(invitation.ext5, 1) << "an invitation";

    Send(*player, 18071, OptionsBody(10001, "", 1));
    ASSERT_TRUE(WaitUntil([&] { return !hall.Rooms().TableOptions(10001).empty(); }));
    invite();
    Result refusal{};
    ASSERT_TRUE(WaitResultOf(*master, 18031, 0, &refusal));
    EXPECT_EQ(refusal.ext3, 10001) << "the refusal names the invited player";
    EXPECT_EQ(refusal.ext5, 2) << "it takes no invitations";
    Send(*player, 18071, OptionsBody(10001, "", 2));
    ASSERT_TRUE(WaitUntil([&] { return hall.Rooms().TableOptions(10001)[3] == 2; }));
    invite();
    ASSERT_TRUE(WaitResultOf(*master, 18031, 1, &refusal));
    EXPECT_EQ(refusal.ext5, 3) << "it takes those of the players it follows";

    // Once the invited player follows the inviter, its invitations come through; the player's own
    // records show whom it follows.
    Send(*player, 18007, BodyWriter().I32(kArea).I32(10001).I32(kArea).I32(10900).I32(1));
    Frame followed;
    ASSERT_TRUE(player->WaitFrame(18007, kWaitMs, &followed));
    BodyReader followedIn(followed.body);
    EXPECT_EQ((std::vector<int32_t>{followedIn.I32(), followedIn.I32(), followedIn.I32(), followedIn.I32(),
                                    followedIn.I32()}),
              (std::vector<int32_t>{kArea, 10001, kArea, 10900, 1}));
    EXPECT_EQ(RecordOf(AskPlayers(*player), 10900).relation, 1);
    EXPECT_EQ(RecordOf(AskPlayers(*master), 10001).relation, 0);
    invite();
    ASSERT_TRUE(WaitResultOf(*player, 18031, 2, &invitation));
    EXPECT_EQ(invitation.reason, 3);
}

// The find-player card says where a player is, and is used up; without one the room's chat says so.
// A player in no room is idle (status 1) while signed in, and unknown (0) otherwise.
TEST_F(DevHallTablesTest, TheFindPlayerCardSaysWhereThePlayerIs)
{
    auto lobby = Connect(hall.LobbyPort());
    SendLogin(*lobby, "player2", Digest("hall456"));
    ASSERT_TRUE(lobby->WaitFrame(6, kWaitMs));
    auto seeker = Enter(10001, "hall123");
    auto sought = Enter(10900, "gm789");
    Sit(*sought, 10900, 5, 1);
    ASSERT_TRUE(WaitUntil([&] { return StatusesOf(*seeker, 10900).size() == 1; }));
    const auto find = [&](int32_t numberid) {
        Send(*seeker, 18091,
             BodyWriter().I32(kArea).I32(10001).I32(kArea).I32(numberid).I32(0).I32(0).I32(0).I32(0).I32(1));
    };
    find(10900);
    ASSERT_TRUE(WaitUntil([&] { return HallLines(*seeker).size() == 1; }));
    EXPECT_EQ(HallLines(*seeker)[0], reinterpret_cast<const char*>(u8"您没有找人卡，请先到商城购买。"));
    EXPECT_EQ(seeker->CountOf(18091), 0);

    devhall::BagItem cards;
    ASSERT_TRUE(hall.Accounts().AddToBag(10001, devhall::kFindPlayerCard, 3, &cards));
    const struct {
        int32_t sought;
        std::vector<int32_t> where;  // room, table, seat, status
    } cases[] = {
        {10900, {kRoom, 5, 1, kSeated}},
        {10002, {0, -1, -1, 1}},  // signed in, in no room: idle
        {10003, {0, -1, -1, 0}},  // signed in nowhere
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].sought);
        find(cases[i].sought);
        Frame answer;
        ASSERT_TRUE(seeker->WaitFrame(18091, kWaitMs, &answer, static_cast<int>(i)));
        BodyReader in(answer.body);
        std::vector<int32_t> fields;
        for (int field = 0; field < 9; ++field)
            fields.push_back(in.I32());
        std::vector<int32_t> expected = {kArea, 10001, kArea, cases[i].sought};
        expected.insert(expected.end(), cases[i].where.begin(), cases[i].where.end());
        expected.push_back(1);
        EXPECT_EQ(fields, expected);
    }
    EXPECT_TRUE(hall.Accounts().Bag(10001)[0].amount == 0) << "every card used";
}

// The props of the rooms' bar are sold in the mall and do what they say; a prop the bag does not
// hold is refused with the hall's reason.
TEST_F(DevHallTablesTest, ThePropsOfTheRoomsBarAreSoldAndUsed)
{
    auto link = Connect(hall.CoinPort());
    const std::string digest = Digest("hall456");
    devhall::Account account = *hall.Accounts().FindById(10002);
    account.losses = 4;
    hall.Accounts().Update(account);
    const auto buy = [&](int32_t propid) {
        Send(*link, 28208, BodyWriter().I32(kArea).I32(10002).Text(digest).Text(digest).I32(propid).I32(1));
    };
    const auto use = [&](int32_t propid) {
        Send(*link, 28209,
             BodyWriter().I32(kArea).I32(10002).I32(kArea).I32(10002).Text(digest).Text("").I32(propid).I32(1));
    };
    for (int32_t propid : {devhall::kCleanScoreCard, 1010, 1023})
        EXPECT_NE(devhall::FindMallItem(propid), nullptr) << propid;
    buy(devhall::kCleanScoreCard);
    buy(1010);
    use(devhall::kCleanScoreCard);
    use(1010);
    use(devhall::kCleanScoreCard);
    const int32_t beans = account.coin3 - devhall::FindMallItem(devhall::kCleanScoreCard)->price;
    const std::pair<int32_t, const char8_t*> answers[] = {
        {0, u8""},
        {0, u8""},
        {0, u8"您输掉的局数已清零。"},
        {0, u8"您得到100欢乐豆。"},
        {devhall::kNoSuchItem, u8"您的背包里没有这个道具，请先到商城购买。"}};
    for (int i = 0; i < 5; ++i) {
        Frame frame;
        ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, i));
        BodyReader in(frame.body);
        EXPECT_EQ(in.I32(), i < 2 ? 28208 : 28209);
        EXPECT_EQ(in.I32(), answers[i].first) << i;
        for (int skip = 0; skip < 5; ++skip)
            in.I32();
        if (i >= 2) {
            EXPECT_EQ(devhall::Utf8(in.Text()), reinterpret_cast<const char*>(answers[i].second)) << i;
        }
    }
    EXPECT_EQ(hall.Accounts().FindById(10002)->losses, 0);
    EXPECT_EQ(hall.Accounts().FindById(10002)->coin3, beans);
}

// A gift the giver cannot pay is refused with the reason the lobby shows; one it can pay is told
// to both players in their room. A blessing is paid by a player who holds no seat and has the
// beans, and shown to the room.
TEST_F(DevHallTablesTest, GiftsAreToldToBothPlayersAndBlessingsArePaidAndShown)
{
    auto giver = Enter(10001, "hall123");
    auto receiver = Enter(10002, "hall456");
    auto master = Enter(10900, "gm789");
    devhall::Account poor = *hall.Accounts().FindById(10001);
    const devhall::Account rich = poor;
    poor.coin3 = 50;
    hall.Accounts().Update(poor);
    const devhall::RoomGift& rose = devhall::RoomGifts()[0];
    const auto give = [&] {
        Send(*giver, 18096, BodyWriter().I32(kArea).I32(10001).I32(kArea).I32(10002).I32(rose.itemid));
    };
    give();
    Result refused{};
    ASSERT_TRUE(WaitResultOf(*giver, 18096, 0, &refused));
    EXPECT_EQ(refused.reason, 98031);
    hall.Accounts().Update(rich);
    give();
    // Both hear it as a system message (HallLines), not in the game master's name.
    ASSERT_TRUE(WaitUntil([&] { return HallLines(*giver).size() == 1 && HallLines(*receiver).size() == 1; }));
    EXPECT_NE(HallLines(*giver)[0].find(rose.name), std::string::npos) << HallLines(*giver)[0];
    EXPECT_NE(HallLines(*receiver)[0].find(reinterpret_cast<const char*>(u8"棋手一")), std::string::npos);
    EXPECT_EQ(HallLines(*master).size(), 0u) << "the gift is the two players' business";
    EXPECT_EQ(hall.Accounts().FindById(10002)->coin3, 15000 + rose.price);

    const auto bless = [](SimLink& link, bool headline) {
        Send(link, 18003,
             BodyWriter()
                 .I32(kRoom)
                 .I32(0x100000)
                 .I32(0)
                 .I32(0)
                 .Text("happy birthday")
                 .Text("Ann")
                 .I32(headline ? 1 : 0)
                 .Text("")
                 .I32(0));
    };
    bless(*giver, false);  // 20000 beans: too few
    Sit(*master, 10900, 8, 0);
    ASSERT_TRUE(WaitUntil([&] { return StatusesOf(*giver, 10900).size() == 1; }));
    bless(*master, false);  // seated
    Sit(*master, 10900, -1, -1);
    ASSERT_TRUE(WaitUntil([&] { return StatusesOf(*giver, 10900).size() == 2; }));
    const int32_t masterBeans = hall.Accounts().FindById(10900)->coin3;
    EXPECT_GE(masterBeans, devhall::kHeadlineBlessingPrice) << "the game master can afford a headline";
    bless(*master, true);
    const int32_t reasons[] = {98031, 98011, 0};
    for (int i = 0; i < 3; ++i) {
        Result result{};
        ASSERT_TRUE(WaitResultOf(i == 0 ? *giver : *master, 18003, i == 0 ? 0 : i - 1, &result)) << i;
        EXPECT_EQ(result.reason, reasons[i]) << i;
        EXPECT_EQ(result.ext1, 0x100000) << i;
    }
    EXPECT_EQ(hall.Accounts().FindById(10900)->coin3, masterBeans - devhall::kHeadlineBlessingPrice);
    Frame shown;
    ASSERT_TRUE(
        NextFrame(*receiver, -1, [](const Frame& f) { return f.id == 18003 && ReadChat(f).channel == 0x100000; }) >= 0);
    for (const Frame& frame : receiver->Frames())
        if (frame.id == 18003 && ReadChat(frame).channel == 0x100000)
            shown = frame;
    // The line carries no tag of its own: the game client shows it after its channel's "[祝福]", a
    // room after the wish icon.
    EXPECT_EQ(ReadChat(shown).text,
              devhall::Gbk(hall.Accounts().FindById(10900)->nickname) + "祝福Ann：happy birthday");
}

}  // namespace
