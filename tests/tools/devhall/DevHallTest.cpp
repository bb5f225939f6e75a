// The development hall answers a lobby's login, coin, mall, bank and room requests as a small real hall.
#include "DevHallFixture.h"

#include "tools/devhall/GameTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>

using namespace devhalltest;

namespace {

// The rooms' player-list columns fit the room's right column (275 pixels less the list's frame):
// the last one shows whole; and each is wide enough for its heading (12 pixels a Chinese
// character and the header's margins), which a narrower column cuts to "...".
TEST(DevHallTablesLayout, ThePlayerListColumnsFitTheRoomsRightColumn)
{
    hallsim::RoomTables tables;
    std::string error;
    ASSERT_TRUE(devhall::ReadGameTables(SAMPLE_TABLE_INI, &tables, &error)) << error;
    int width = 0, columns = 0;
    for (size_t at = 0; at < tables.columns.size();) {
        size_t end = tables.columns.find(',', at);
        if (end == std::string::npos)
            end = tables.columns.size();
        const std::string column = tables.columns.substr(at, end - at);
        const std::string heading = column.substr(0, column.find(':'));  // GBK: two bytes a character
        const int own = std::atoi(column.substr(column.rfind(':') + 1).c_str());
        EXPECT_GE(own, static_cast<int>(heading.size()) / 2 * 12 + 16) << column;
        width += own;
        ++columns;
        at = end + 1;
    }
    EXPECT_EQ(columns, 6);
    constexpr int kRightColumn = 275, kFrame = 4;
    EXPECT_LE(width, kRightColumn - kFrame);
}

TEST_F(DevHallTest, WritesDeploymentSettingsOwnerOnlyAndAccountsWithoutPasswords)
{
    EXPECT_TRUE(hall.DeploymentCreated());
    struct stat info {};
    ASSERT_EQ(stat((options.programFolder + "/deploy.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string deploy = folder.ReadFile("hall/deploy.ini");
    EXPECT_NE(deploy.find("[cipher]\nkey="), std::string::npos);
    EXPECT_NE(deploy.find("digestsuffix=@"), std::string::npos);

    const std::string accounts = folder.ReadFile("devhall/accounts.txt");
    for (const devhall::SampleAccount& sample : devhall::kSampleAccounts) {
        EXPECT_NE(accounts.find(sample.account), std::string::npos);
        EXPECT_EQ(accounts.find(sample.password), std::string::npos);
        // Nor the digest the lobby sends in its place: only its seal.
        EXPECT_EQ(accounts.find(Digest(sample.password)), std::string::npos);
        EXPECT_NE(accounts.find(devhall::AccountBook::Seal(sample.account, Digest(sample.password))),
                  std::string::npos);
    }

    // A second hall on the same folders reads the settings it finds.
    devhall::DevHall second;
    std::string error;
    ASSERT_TRUE(second.Start(options, &error)) << error;
    EXPECT_FALSE(second.DeploymentCreated());
    EXPECT_EQ(0, std::memcmp(second.Deployment().keys.key, hall.Deployment().keys.key, 32));
    EXPECT_EQ(second.Deployment().digestSuffix, hall.Deployment().digestSuffix);
}

TEST_F(DevHallTest, MalformedDeploymentSettingsAreRefusedWithoutQuotingThem)
{
    hall.Stop();
    folder.WriteFile("hall/deploy.ini", "[cipher]\nkey=secretvalue\n");
    devhall::DevHall broken;
    std::string error;
    EXPECT_FALSE(broken.Start(options, &error));
    EXPECT_NE(error.find("malformed"), std::string::npos);
    EXPECT_EQ(error.find("secretvalue"), std::string::npos);
}

TEST_F(DevHallTest, LoginAnswersRecordsThenTheResult)
{
    auto link = Connect(hall.LobbyPort());
    SendLogin(*link, "player1", Digest("hall123"));
    Frame result, base, values;
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &result));
    EXPECT_EQ(ReadResult(result).pid, 25010);
    EXPECT_EQ(ReadResult(result).reason, 0);
    ASSERT_TRUE(link->WaitFrame(10, kWaitMs, &base));
    ASSERT_TRUE(link->WaitFrame(11, kWaitMs, &values));
    // The records come before the result, so the login script finds the ids when it hears.
    std::vector<int> order;
    for (const Frame& frame : link->Frames())
        if (frame.id == 6 || frame.id == 10 || frame.id == 11)
            order.push_back(frame.id);
    EXPECT_EQ(order, (std::vector<int>{10, 11, 6}));

    BodyReader in(base.body);
    EXPECT_EQ(in.I32(), kArea);
    EXPECT_EQ(in.I32(), 10001);
    EXPECT_EQ(in.Text(), "player1");
    EXPECT_EQ(in.Text(), devhall::Gbk(reinterpret_cast<const char*>(u8"棋手一")));
    in.I8();
    for (int i = 0; i < 8; ++i)
        in.I32();
    EXPECT_TRUE(in.Done());

    BodyReader valueIn(values.body);
    valueIn.I32();
    valueIn.I32();
    int32_t fields[10];
    for (int32_t& field : fields)
        field = valueIn.I32();
    EXPECT_TRUE(valueIn.Done());
    EXPECT_EQ(fields[4], 20000);  // beans in hand
    EXPECT_EQ(fields[5], 50000);  // in the bank

    // Online count of the hall: the one signed-in player.
    Send(*link, 25040, BodyWriter().I32(kArea).I32(10001).Text("player1").Text(Digest("hall123")).I32(11).I32(0));
    Frame online;
    ASSERT_TRUE(link->WaitFrame(25150, kWaitMs, &online));
    BodyReader onlineIn(online.body);
    EXPECT_EQ(onlineIn.I32(), 1);
    EXPECT_EQ(onlineIn.I32(), 0);
    EXPECT_EQ(onlineIn.I32(), 0);
}

TEST_F(DevHallTest, RefusedLoginsSayWhy)
{
    const struct {
        const char* account;
        const char* password;
        int32_t reason;
    } cases[] = {{"player1", "wrong", devhall::kWrongPassword},
                 {"player2", "hall123", devhall::kWrongPassword},
                 {"nobody", "hall123", devhall::kNoSuchAccount}};
    for (const auto& c : cases) {
        auto link = Connect(hall.LobbyPort());
        SendLogin(*link, c.account, Digest(c.password));
        Frame result;
        ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &result)) << c.account;
        EXPECT_EQ(ReadResult(result).reason, c.reason) << c.account;
        EXPECT_EQ(link->CountOf(10), 0) << c.account;
    }
}

TEST_F(DevHallTest, RelayIsAcceptedOnEveryServer)
{
    for (int port : {hall.LobbyPort(), hall.CoinPort(), hall.MatchPort(), hall.GamePort()}) {
        auto link = Connect(port);
        Send(*link, 100, BodyWriter().Text("127.0.0.1").U16(static_cast<uint16_t>(port)).I32(0).I32(0));
        Frame result;
        ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &result)) << port;
        EXPECT_EQ(ReadResult(result).pid, 100);
        EXPECT_EQ(ReadResult(result).reason, 0);
    }
}

TEST_F(DevHallTest, CoinAccountMallPurchaseAndBag)
{
    auto link = Connect(hall.CoinPort());
    const std::string digest = Digest("hall456");
    BodyWriter account;
    account.I32(10002).I32(kArea).Text(digest);
    for (int i = 0; i < 12; ++i)
        account.I32(0);
    Send(*link, 28201, account);
    Frame reply;
    ASSERT_TRUE(link->WaitFrame(28201, kWaitMs, &reply));
    BodyReader in(reply.body);
    EXPECT_EQ(in.I32(), 10002);
    EXPECT_EQ(in.I32(), kArea);
    EXPECT_EQ(in.Text(), digest);
    int32_t coins[12];
    for (int32_t& value : coins)
        value = in.I32();
    EXPECT_TRUE(in.Done());
    EXPECT_EQ(coins[6], 15000);  // beans
    EXPECT_EQ(coins[8], 10000);  // beans in the bank

    Send(*link, 28103, BodyWriter().I32(kArea));
    Frame shop;
    ASSERT_TRUE(link->WaitFrame(28104, kWaitMs, &shop));
    BodyReader shopIn(shop.body);
    EXPECT_EQ(shopIn.I32(), 1);
    EXPECT_EQ(shopIn.I32(), static_cast<int32_t>((devhall::MallItems().size() + 9) / 10)) << "batches of ten";
    EXPECT_EQ(shopIn.I32(), static_cast<int32_t>(std::min<size_t>(devhall::MallItems().size(), 10)));

    // Buying a loudspeaker (100 beans): the account, then the bag item, then the result.
    Send(*link, 28208, BodyWriter().I32(kArea).I32(10002).Text(digest).Text(digest).I32(1001).I32(2));
    Frame bought, bagItem, result;
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &result));
    EXPECT_EQ(ReadResult(result).pid, 28208);
    EXPECT_EQ(ReadResult(result).reason, 0);
    ASSERT_TRUE(link->WaitFrame(28201, kWaitMs, &bought, 1));
    BodyReader boughtIn(bought.body);
    boughtIn.I32();
    boughtIn.I32();
    boughtIn.Text();
    for (int i = 0; i < 6; ++i)
        boughtIn.I32();
    EXPECT_EQ(boughtIn.I32(), 15000 - 200);
    ASSERT_TRUE(link->WaitFrame(28218, kWaitMs, &bagItem));
    BodyReader bagIn(bagItem.body);
    bagIn.I32();
    bagIn.I32();
    EXPECT_EQ(bagIn.I32(), 10002);
    EXPECT_EQ(bagIn.I32(), kArea);
    EXPECT_EQ(bagIn.I32(), 1001);
    bagIn.I32();
    bagIn.I32();
    EXPECT_EQ(bagIn.I32(), 2);

    // Refused: a wrong payment password, an unknown item, more than the beans in hand.
    const struct {
        int32_t item, amount;
        const char* password;
        int32_t reason;
    } refused[] = {{1001, 1, "wrong", devhall::kWrongPassword},
                   {9999, 1, "hall456", devhall::kNoSuchItem},
                   {1005, 50, "hall456", devhall::kNotEnoughBeans}};
    for (size_t i = 0; i < std::size(refused); ++i) {
        Send(*link, 28208,
             BodyWriter()
                 .I32(kArea)
                 .I32(10002)
                 .Text(digest)
                 .Text(Digest(refused[i].password))
                 .I32(refused[i].item)
                 .I32(refused[i].amount));
        ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &result, static_cast<int>(i) + 1));
        EXPECT_EQ(ReadResult(result).reason, refused[i].reason) << i;
    }

    Send(*link, 28207, BodyWriter().I32(kArea).I32(10002).I32(0));
    Frame bag;
    ASSERT_TRUE(link->WaitFrame(28207, kWaitMs, &bag));
    BodyReader listIn(bag.body);
    listIn.I32();
    listIn.I32();
    EXPECT_EQ(listIn.I32(), 1);
}

// The bank password is the hall's initial one (the lobby's bank names it) until the player
// changes it; the login password opens no bank.
TEST_F(DevHallTest, BankMovesBeansWithTheInitialBankPasswordAndKeepsThemInTheAccountsFile)
{
    auto link = Connect(hall.LobbyPort());
    const std::string digest = Digest("hall123");
    const std::string initial = Digest(devhall::kInitialBankPassword);
    const auto bank = [&](int32_t direction, const std::string& bankDigest, int32_t amount) {
        Send(*link, 25090,
             BodyWriter().I32(10001).I32(kArea).Text(digest).I32(direction).I32(3).Text(bankDigest).I32(amount));
    };
    const auto change = [&](const std::string& from, const std::string& to) {
        Send(*link, 25080, BodyWriter().I32(10001).I32(kArea).I32(1).Text(from).Text(to));
    };
    bank(1, initial, 1000);  // take out
    bank(1, digest, 1);  // the login password is not the bank's
    bank(1, Digest("x"), 1);  // a wrong bank password
    bank(1, initial, 999999);  // more than the bank holds
    bank(0, "", 500);  // put in
    change(digest, Digest("bank2468x"));  // only the bank password changes it
    change(initial, Digest("bank2468x"));
    bank(1, initial, 1);  // no longer
    bank(1, Digest("bank2468x"), 1);
    Frame result;
    const std::pair<int32_t, int32_t> answers[] = {{25090, 0},      {25090, 105019}, {25090, 105019},
                                                   {25090, 105030}, {25090, 0},      {25080, 105019},
                                                   {25080, 0},      {25090, 105019}, {25090, 0}};
    for (int i = 0; i < static_cast<int>(std::size(answers)); ++i) {
        ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &result, i));
        EXPECT_EQ(ReadResult(result).pid, answers[i].first) << i;
        EXPECT_EQ(ReadResult(result).reason, answers[i].second) << i;
    }
    const std::string accounts = folder.ReadFile("devhall/accounts.txt");
    EXPECT_NE(accounts.find("\t20501\t49499\t"), std::string::npos) << accounts;
}

// The initial bank password is a setting of the hall.
TEST_F(DevHallTest, TheInitialBankPasswordIsTheHallsSetting)
{
    hall.Stop();
    options.initialBankPassword = "opensesame";
    std::string error;
    ASSERT_TRUE(hall.Start(options, &error)) << error;
    auto link = Connect(hall.LobbyPort());
    for (const char* password : {devhall::kInitialBankPassword, "opensesame"})
        Send(*link, 25090,
             BodyWriter().I32(10001).I32(kArea).Text(Digest("hall123")).I32(1).I32(3).Text(Digest(password)).I32(10));
    Frame result;
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &result, 0));
    EXPECT_EQ(ReadResult(result).reason, 105019);
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &result, 1));
    EXPECT_EQ(ReadResult(result).reason, 0);
}

TEST_F(DevHallTest, MatchServerListsTheSampleMatch)
{
    auto link = Connect(hall.MatchPort());
    Send(*link, 18001, BodyWriter().I32(0).I32(18101).I32(0).I32(0).I32(0));
    Frame list;
    ASSERT_TRUE(link->WaitFrame(18101, kWaitMs, &list));
    BodyReader in(list.body);
    EXPECT_EQ(in.I16(), 1);
    EXPECT_EQ(in.I32(), 201);
    EXPECT_EQ(in.I32(), 2001);
}

// What a lobby's room link sees: a player's seat change (18030) and status (18070).

TEST_F(DevHallRoomTest, TheRoomListsItsTablesAndPlayersAndShowsANewcomerToEveryone)
{
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    // The first player hears of the second: a page of one player.
    Frame page;
    ASSERT_TRUE(first->WaitFrame(18022, kWaitMs, &page));
    BodyReader newcomer(page.body);
    EXPECT_EQ(newcomer.I32(), kRoom);
    EXPECT_EQ(newcomer.I32(), 1);
    EXPECT_EQ(newcomer.I32(), 1);
    EXPECT_EQ(newcomer.I32(), 1);
    EXPECT_EQ(newcomer.Text(), "") << "no player's digest goes to another";
    EXPECT_EQ(newcomer.I32(), 10002);
    EXPECT_EQ(newcomer.I32(), kArea);
    newcomer.I32();  // the relation
    newcomer.U8();  // the table options
    newcomer.U8();
    newcomer.Text();
    for (int i = 0; i < 6; ++i) {
        newcomer.I32();
        newcomer.U8();
    }
    newcomer.U8();
    EXPECT_EQ(newcomer.Text(), "player2");
    EXPECT_EQ(newcomer.Text(), devhall::Gbk(reinterpret_cast<const char*>(u8"棋手二")));

    // The room's texts follow the entry: the player list's columns among them.
    Frame texts;
    ASSERT_TRUE(second->WaitFrame(18006, kWaitMs, &texts));
    BodyReader textsIn(texts.body);
    textsIn.I32();
    EXPECT_NE(textsIn.Text().find(devhall::Gbk(reinterpret_cast<const char*>(u8"昵称:2:"))), std::string::npos);

    Send(*second, 18001, BodyWriter().I32(kRoom).I32(18021).I32(0).I32(0).I32(0));
    Send(*second, 18001, BodyWriter().I32(kRoom).I32(18022).I32(0).I32(0).I32(0));
    Frame tables, players;
    ASSERT_TRUE(second->WaitFrame(18021, kWaitMs, &tables));
    BodyReader tablesIn(tables.body);
    EXPECT_EQ(tablesIn.I32(), kRoom);
    EXPECT_EQ(tablesIn.I32(), devhall::kTablesPerRoom);
    tablesIn.I32();
    tablesIn.I32();
    for (int32_t table = 1; table <= devhall::kTablesPerRoom; ++table) {
        EXPECT_EQ(tablesIn.I32(), table);
        tablesIn.I32();
        tablesIn.Text();
        EXPECT_EQ(tablesIn.U8(), 0) << "no table is locked";
        tablesIn.I32();
        tablesIn.Text();
    }
    EXPECT_TRUE(tablesIn.Done());
    ASSERT_TRUE(second->WaitFrame(18022, kWaitMs, &players));
    BodyReader playersIn(players.body);
    playersIn.I32();
    EXPECT_EQ(playersIn.I32(), 1);
    EXPECT_EQ(playersIn.I32(), 1);
    EXPECT_EQ(playersIn.I32(), 2);

    // Each room counts its own players.
    EXPECT_EQ(RoomCount(kRoom), 2);
    EXPECT_EQ(RoomCount(102), 0);
    // A wrong digest enters no room.
    Enter(10001, "wrong", 98000);
    EXPECT_EQ(RoomCount(kRoom), 2);
}

TEST_F(DevHallRoomTest, SeatChangesGoToEveryoneAndATakenSeatIsRefused)
{
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    Sit(*first, 10001, 1, 0);
    for (SimLink* link : {first.get(), second.get()}) {
        Frame change, status;
        ASSERT_TRUE(link->WaitFrame(18030, kWaitMs, &change));
        ASSERT_TRUE(link->WaitFrame(18070, kWaitMs, &status));
        const SeatChange seated = ReadSeatChange(change);
        EXPECT_EQ(seated.numberid, 10001);
        EXPECT_EQ(seated.oldtableid, -1);
        EXPECT_EQ(seated.tableid, 1);
        EXPECT_EQ(seated.seat, 0);
        EXPECT_EQ(ReadStatus(status), 2);
    }
    // The taken seat, a seat past the table, and a request that names another player.
    Sit(*second, 10002, 1, 0);
    Sit(*second, 10002, 1, 2);
    Frame refused;
    ASSERT_TRUE(second->WaitFrame(6, kWaitMs, &refused, 1));
    EXPECT_EQ(ReadResult(refused).pid, 18030);
    EXPECT_EQ(ReadResult(refused).reason, 98012);
    ASSERT_TRUE(second->WaitFrame(6, kWaitMs, &refused, 2));
    EXPECT_EQ(ReadResult(refused).reason, 98010);
    Sit(*second, 10001, 2, 0);
    Sit(*second, 10002, 1, 1);
    Frame change;
    ASSERT_TRUE(first->WaitFrame(18030, kWaitMs, &change, 1));
    EXPECT_EQ(ReadSeatChange(change).numberid, 10002);
    EXPECT_EQ(ReadSeatChange(change).tableid, 1);
    EXPECT_EQ(ReadSeatChange(change).seat, 1);

    // Standing up frees the seat: table and seat -1, status 1.
    Sit(*first, 10001, -1, -1);
    ASSERT_TRUE(second->WaitFrame(18030, kWaitMs, &change, 2));
    EXPECT_EQ(ReadSeatChange(change).oldtableid, 1);
    EXPECT_EQ(ReadSeatChange(change).tableid, -1);
    Frame status;
    ASSERT_TRUE(second->WaitFrame(18070, kWaitMs, &status, 2));
    EXPECT_EQ(ReadStatus(status), 1);
}

TEST_F(DevHallRoomTest, ALostLinkFreesTheSeatAndLeavesTheRoom)
{
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    Sit(*second, 10002, 3, 1);
    ASSERT_TRUE(first->WaitFrame(18070, kWaitMs));
    second->Drop();
    Frame change, left;
    ASSERT_TRUE(first->WaitFrame(18030, kWaitMs, &change, 1));
    EXPECT_EQ(ReadSeatChange(change).oldtableid, 3);
    EXPECT_EQ(ReadSeatChange(change).tableid, -1);
    ASSERT_TRUE(first->WaitFrame(6, kWaitMs, &left, 1));
    EXPECT_EQ(ReadResult(left).pid, 18031);
    EXPECT_EQ(ReadResult(left).reason, 0);
    EXPECT_EQ(ReadResult(left).ext1, kRoom);
    EXPECT_EQ(ReadResult(left).ext2, kArea);
    EXPECT_EQ(ReadResult(left).ext3, 10002);
    EXPECT_EQ(RoomCount(kRoom), 1);
    // The seat is free again.
    Sit(*first, 10001, 3, 1);
    ASSERT_TRUE(first->WaitFrame(18070, kWaitMs, nullptr, 2));
}

// Rounds at a table follow one another: a resignation ends one, both players ask for the next;
// a player who stands up ends the running round for the other, whose seat waits for a newcomer.
TEST_F(DevHallRoomTest, RoundsFollowOneAnotherAndALeavingPlayerEndsTheRound)
{
    using Bytes = std::vector<uint8_t>;
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    Sit(*first, 10001, 1, 0);
    Sit(*second, 10002, 1, 1);
    ASSERT_TRUE(first->WaitFrame(18070, kWaitMs, nullptr, 1));
    for (SimLink* link : {first.get(), second.get()})
        Send(*link, 20001, BodyWriter().I32(kRoom));
    EXPECT_EQ(GameBytes(*first, 0), (Bytes{'S', 0}));
    EXPECT_EQ(GameBytes(*second, 0), (Bytes{'S', 1}));

    SendGame(*first, {'A', 0});  // no next round while this one runs
    SendGame(*second, {'R', 0});
    EXPECT_EQ(GameBytes(*first, 1), (Bytes{'E', 0, 1})) << "the second resigned: the first wins";
    EXPECT_EQ(GameBytes(*second, 1), (Bytes{'E', 0, 1}));
    EXPECT_EQ(hall.SampleGame().WaitResult(kRoom, kWaitMs, 1), 0);
    SendGame(*first, {'A', 0});
    SendGame(*second, {'A', 0});
    EXPECT_EQ(GameBytes(*first, 2), (Bytes{'S', 0}));
    EXPECT_EQ(GameBytes(*second, 2), (Bytes{'S', 1}));
    EXPECT_EQ(hall.SampleGame().Rounds(kRoom, 1), 2);
    SendGame(*first, {'M', 4});
    EXPECT_EQ(GameBytes(*second, 3), (Bytes{'B', 4, 0, 1}));

    // The second stands up mid-round: the first hears it and wins.
    Sit(*second, 10002, -1, -1);
    EXPECT_EQ(GameBytes(*first, 4), (Bytes{'L', 1}));
    EXPECT_EQ(GameBytes(*first, 5), (Bytes{'E', 0, 2}));
    EXPECT_EQ(second->CountOf(18002), 4) << "nothing more for the one who left";
    // The seat is taken again: a fresh round starts with the one who stayed.
    Sit(*second, 10002, 1, 1);
    ASSERT_TRUE(WaitUntil([&] {
        int32_t table = 0, seat = 0;
        return hall.Rooms().SeatOf(kRoom, 10002, &table, &seat);
    }));
    Send(*second, 20001, BodyWriter().I32(kRoom));
    EXPECT_EQ(GameBytes(*first, 6), (Bytes{'S', 0}));
    EXPECT_EQ(GameBytes(*second, 4), (Bytes{'S', 1}));
    EXPECT_EQ(hall.SampleGame().Moves(kRoom, 1), 0);

    // A lost link ends the round the same way.
    second->Drop();
    EXPECT_EQ(GameBytes(*first, 7), (Bytes{'L', 1}));
    EXPECT_EQ(GameBytes(*first, 8), (Bytes{'E', 0, 2}));
}

// The place of the link's n-th (from 1) table news, waited for; -1 when it did not come.
int TableNews(SimLink& link, int n)
{
    int place = -1;
    for (int i = 0; i < n && (i == 0 || place >= 0); ++i)
        place = NextFrame(link, place, IsTableNews);
    return place;
}

int CountTableNews(SimLink& link)
{
    const std::vector<Frame> frames = link.Frames();
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), IsTableNews));
}

// The lobbies at a table hear when its players change, so each sends its game client the table's
// players: a player sits down, joins with its game client, stands up; a game client asks for
// them (18070). The news comes after the change it tells of, and only to the table.
TEST_F(DevHallRoomTest, ATablesLobbiesHearWhenItsPlayersChange)
{
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    auto other = Enter(10900, "gm789");  // in the room, at no table
    Sit(*first, 10001, 4, 0);
    ASSERT_GE(TableNews(*first, 1), 0) << "its own arrival";
    Sit(*second, 10002, 4, 1);
    ASSERT_GE(TableNews(*first, 2), 0) << "the second's arrival";
    ASSERT_GE(TableNews(*second, 1), 0);
    Send(*first, 20001, BodyWriter().I32(kRoom));
    ASSERT_GE(TableNews(*first, 3), 0) << "its game client joined";
    Send(*second, 20001, BodyWriter().I32(kRoom));
    for (SimLink* link : {first.get(), second.get()}) {
        const int news = TableNews(*link, link == first.get() ? 4 : 2);
        ASSERT_GE(news, 0) << "the second joined";
        Frame start;
        ASSERT_TRUE(link->WaitFrame(18040, kWaitMs, &start));
        const std::vector<Frame> frames = link->Frames();
        EXPECT_LT(std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.id == 18040; }) -
                      frames.begin(),
                  news)
            << "after the game's start, which gives the game clients their players";
    }
    // The round's start is news too: the players' status changed.
    ASSERT_GE(TableNews(*first, 5), 0) << "the round started";
    ASSERT_GE(TableNews(*second, 3), 0) << "the round started";
    Send(*second, 18070, BodyWriter().I32(kRoom).I32(10002).I32(kArea).I32(0).I32(4));
    ASSERT_GE(TableNews(*second, 4), 0) << "its game client asked";

    Sit(*first, 10001, -1, -1);  // which also ends the running round
    const int stoodUp = NextFrame(*second, -1, [](const Frame& frame) {
        return frame.id == 18030 && ReadSeatChange(frame).numberid == 10001 && ReadSeatChange(frame).tableid == -1;
    });
    ASSERT_GE(stoodUp, 0);
    EXPECT_GE(NextFrame(*second, stoodUp, IsTableNews), 0) << "the news follows the change";
    ASSERT_TRUE(other->WaitFrame(18070, kWaitMs, nullptr, 2)) << "the first's standing up reached the room";
    EXPECT_EQ(CountTableNews(*first), 5) << "one who has left hears nothing more";
    EXPECT_EQ(CountTableNews(*other), 0) << "nor does the rest of the room";
}

TEST_F(DevHallRoomTest, TheMachineLockBindsWithAMacAndUnbindsWithoutOne)
{
    auto lobby = Connect(hall.LobbyPort());
    int answers = 0;
    const auto lock = [&](const std::string& digest, const std::string& mac) {
        Send(*lobby, 25140, BodyWriter().I32(10001).I32(kArea).Text(digest).Text(mac));
        Frame result;
        EXPECT_TRUE(lobby->WaitFrame(6, kWaitMs, &result, answers++));
        return ReadResult(result);
    };
    EXPECT_EQ(lock(Digest("wrong"), "00.11.22.33.44.55").reason, devhall::kWrongPassword);
    EXPECT_EQ(lock(Digest("hall123"), "").reason, 105141) << "nothing to unbind";
    const Result bound = lock(Digest("hall123"), "00.11.22.33.44.55");
    EXPECT_EQ(bound.pid, 25140);
    EXPECT_EQ(bound.reason, 0);
    EXPECT_EQ(hall.RoomService().BoundMac(10001), "00.11.22.33.44.55");
    EXPECT_EQ(lock(Digest("hall123"), "00.11.22.33.44.66").reason, 105140) << "already bound";
    EXPECT_EQ(lock(Digest("hall123"), "").reason, 0);
    EXPECT_EQ(hall.RoomService().BoundMac(10001), "");
}

TEST_F(DevHallRoomTest, TheRoomSendsItsMenuAndGiftsAndAGiftMovesBeansToBothLobbies)
{
    auto firstLobby = Connect(hall.LobbyPort());
    auto secondLobby = Connect(hall.LobbyPort());
    SendLogin(*firstLobby, "player1", Digest("hall123"));
    SendLogin(*secondLobby, "player2", Digest("hall456"));
    Frame signedIn;
    ASSERT_TRUE(firstLobby->WaitFrame(6, kWaitMs, &signedIn));
    ASSERT_TRUE(secondLobby->WaitFrame(6, kWaitMs, &signedIn));
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");

    Frame texts, gifts;
    ASSERT_TRUE(first->WaitFrame(18006, kWaitMs, &texts));
    BodyReader textsIn(texts.body);
    textsIn.I32();
    textsIn.Text();
    EXPECT_EQ(textsIn.Text(), devhall::RoomMenuTemplate());
    ASSERT_TRUE(first->WaitFrame(18011, kWaitMs, &gifts));
    BodyReader giftsIn(gifts.body);
    ASSERT_EQ(giftsIn.I32(), static_cast<int32_t>(devhall::RoomGifts().size()));
    for (const devhall::RoomGift& gift : devhall::RoomGifts()) {
        EXPECT_EQ(giftsIn.I32(), gift.itemid);
        giftsIn.Text();
        giftsIn.I32();
        giftsIn.I32();
        giftsIn.I32();
    }
    // The flower exchange rides on the same record.
    EXPECT_EQ(giftsIn.Text(), devhall::Gbk(reinterpret_cast<const char*>(u8"欢乐豆:1:1:800,蓝钻:2:10:1")));

    const int32_t before[2] = {hall.Accounts().FindById(10001)->coin3, hall.Accounts().FindById(10002)->coin3};
    const devhall::RoomGift& rose = devhall::RoomGifts()[0];
    // A gift in another player's name is ignored: a link speaks only for its own player.
    Send(*second, 18096, BodyWriter().I32(kArea).I32(10001).I32(kArea).I32(10002).I32(rose.itemid));
    Send(*first, 18096, BodyWriter().I32(kArea).I32(10001).I32(kArea).I32(10002).I32(rose.itemid));
    // The login sent each lobby its values once; the gift sends them again.
    Frame values[2];
    ASSERT_TRUE(firstLobby->WaitFrame(11, kWaitMs, &values[0], 1));
    ASSERT_TRUE(secondLobby->WaitFrame(11, kWaitMs, &values[1], 1));
    const int32_t expected[2] = {before[0] - rose.price, before[1] + rose.price};
    for (int i = 0; i < 2; ++i) {
        BodyReader in(values[i].body);
        EXPECT_EQ(in.I32(), kArea);
        EXPECT_EQ(in.I32(), 10001 + i);
        for (int skip = 0; skip < 4; ++skip)
            in.I32();
        EXPECT_EQ(in.I32(), expected[i]) << "player " << i + 1;
        EXPECT_EQ(hall.Accounts().FindById(10001 + i)->coin3, expected[i]);
    }
    EXPECT_EQ(firstLobby->CountOf(11), 2) << "one gift went through";

    // The player's table options are kept as sent.
    Send(*first, 18071, OptionsBody(10001, "pw", 2));
    WaitUntil([&] { return !hall.Rooms().TableOptions(10001).empty(); });
    EXPECT_EQ(hall.Rooms().TableOptions(10001).size(), 36u);
}

}  // namespace

namespace {

TEST_F(DevHallTest, AccountsAreRegisteredRecoveredAndChangedWithoutSecretsInItsFiles)
{
    auto link = Connect(hall.LobbyPort());
    ASSERT_TRUE(link);
    const std::string digest = Digest("first123");
    auto registration = [&](const char* account) {
        BodyWriter body;
        body.Text(account).I32(kArea).Text(devhall::Gbk(reinterpret_cast<const char*>(u8"新玩家"))).I16(1).Text(digest);
        body.I32(1).Text("00.11.22.33.44.55").I32(2).Text("mother").I32(4).I32(6).I32(0);
        body.Text(devhall::Gbk(reinterpret_cast<const char*>(u8"张三"))).Text("11010519491231002X");
        Send(*link, 25050, body);
    };
    registration("newplayer");
    registration("player1");
    Frame frame;
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, 0));
    EXPECT_EQ(ReadResult(frame).pid, 25050);
    EXPECT_EQ(ReadResult(frame).reason, 0);
    EXPECT_EQ(ReadResult(frame).ext1, 5000);
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, 1));
    EXPECT_EQ(ReadResult(frame).reason, 105015);

    SendLogin(*link, "newplayer", digest);
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, 2));
    EXPECT_EQ(ReadResult(frame).reason, 0);
    const int32_t numberid = ReadResult(frame).ext1;

    // The question of the account, then a new password with its answer.
    Send(*link, 25040, BodyWriter().I32(kArea).I32(0).Text("newplayer").Text("").I32(12).I32(0));
    ASSERT_TRUE(link->WaitFrame(25160, kWaitMs, &frame));
    BodyReader question(frame.body);
    EXPECT_EQ(question.I16(), 2);
    EXPECT_EQ(question.I32(), 2);
    const std::vector<uint8_t> serverData = question.Bytes(16);
    auto reset = [&](const char* answer, const std::string& newDigest) {
        BodyWriter body;
        body.I16(1).I32(2).Bytes(serverData.data(), serverData.size()).Text(answer).Text(newDigest).I32(kArea).I32(0);
        Send(*link, 25160, body.Text("newplayer"));
    };
    reset("father", Digest("second12"));
    reset("mother", Digest("second12"));
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, 3));
    EXPECT_EQ(ReadResult(frame).reason, 105038);
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, 4));
    EXPECT_EQ(ReadResult(frame).pid, 25160);
    EXPECT_EQ(ReadResult(frame).reason, 0);

    // The login password changed, proved by the current one.
    Send(*link, 25080, BodyWriter().I32(numberid).I32(kArea).I32(0).Text(digest).Text(Digest("third123")));
    Send(*link, 25080, BodyWriter().I32(numberid).I32(kArea).I32(0).Text(Digest("second12")).Text(Digest("third123")));
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, 5));
    EXPECT_EQ(ReadResult(frame).reason, 105002);
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, 6));
    EXPECT_EQ(ReadResult(frame).reason, 0);
    EXPECT_EQ(ReadResult(frame).ext1, 0);
    SendLogin(*link, "newplayer", Digest("third123"));
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, 7));
    EXPECT_EQ(ReadResult(frame).pid, 25010);
    EXPECT_EQ(ReadResult(frame).reason, 0);

    // The identity items the registration gave come back for the account's own request.
    Send(*link, 25040, BodyWriter().I32(kArea).I32(numberid).Text("newplayer").Text(Digest("third123")).I32(8).I32(0));
    ASSERT_TRUE(link->WaitFrame(25070, kWaitMs, &frame));
    BodyReader identity(frame.body);
    EXPECT_EQ(identity.I32(), numberid);
    identity.I32();
    identity.Text();
    identity.Text();
    EXPECT_EQ(identity.Text(), "11010519491231002X");

    const std::string accounts = folder.ReadFile("devhall/accounts.txt");
    EXPECT_NE(accounts.find("newplayer"), std::string::npos);
    for (const char* secret : {"first123", "second12", "third123"})
        EXPECT_EQ(accounts.find(Digest(secret)), std::string::npos) << secret;
    EXPECT_EQ(accounts.find("11010519491231002X"), std::string::npos);
    EXPECT_EQ(accounts.find("mother"), std::string::npos);
}

// An account or nickname holding a tab or a line end keeps to its own field of the accounts file:
// no registration can forge another account (here one with a fortune) by its texts.
TEST_F(DevHallTest, ARegistrationsTextsCannotForgeALineOfTheAccountsFile)
{
    auto link = Connect(hall.LobbyPort());
    ASSERT_TRUE(link);
    const std::string forged = "x\nforged\t10999\tx\t1\t1\t0\t0\t99999999\t0\t" + std::string(64, 'a') + "\t1";
    BodyWriter body;
    body.Text("tab\tname").I32(kArea).Text(forged).I16(1).Text(Digest("first123"));
    body.I32(1).Text("00.11.22.33.44.55").I32(2).Text("mother").I32(4).I32(6).I32(0).Text("").Text("");
    Send(*link, 25050, body);
    Frame frame;
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame));
    ASSERT_EQ(ReadResult(frame).reason, 0);

    devhall::AccountBook reread;
    std::string error;
    ASSERT_TRUE(reread.Open(options.dataFolder, hall.Deployment(), false, &error)) << error;
    EXPECT_FALSE(reread.Find("forged"));
    EXPECT_FALSE(reread.FindById(10999));
    const std::optional<devhall::Account> added = reread.Find("tab\tname");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->nickname, forged);
    EXPECT_EQ(added->coin3, hall.Accounts().Find("tab\tname")->coin3);
}

// The gender is 0 (female) or 1 (male): a registration or a game-information change with another
// value is refused and changes nothing; a room's record of a player carries it as the character
// "0" or "1", as the player's own record does.
TEST_F(DevHallRoomTest, AGenderOutsideZeroAndOneIsRefusedAndRoomRecordsCarryItsCharacter)
{
    auto link = Connect(hall.LobbyPort());
    ASSERT_TRUE(link);
    int results = 0;
    Frame frame;
    for (const int32_t sex : {-47, 2}) {
        SCOPED_TRACE(sex);
        BodyWriter registration;
        registration.Text("oddone").I32(kArea).Text("Oddone01").I16(1).Text(Digest("first123")).I32(sex);
        registration.Text("00.11.22.33.44.55").I32(2).Text("mother").I32(4).I32(6).I32(0).Text("").Text("");
        Send(*link, 25050, registration);
        ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, results++));
        EXPECT_EQ(ReadResult(frame).pid, 25050);
        EXPECT_NE(ReadResult(frame).reason, 0);
        EXPECT_FALSE(hall.Accounts().Find("oddone"));

        Send(
            *link, 25060,
            BodyWriter().I32(10001).I32(kArea).Text(Digest("hall123")).Text("Renamed01").I16(0).I32(sex).I32(3).I32(5));
        ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, results++));
        EXPECT_EQ(ReadResult(frame).pid, 25060);
        EXPECT_NE(ReadResult(frame).reason, 0);
        EXPECT_EQ(hall.Accounts().FindById(10001)->sex, 1);
    }

    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    Send(*second, 18001, BodyWriter().I32(kRoom).I32(18022).I32(0).I32(0).I32(0));
    Frame page;
    ASSERT_TRUE(second->WaitFrame(18022, kWaitMs, &page));
    BodyReader in(page.body);
    for (int i = 0; i < 3; ++i)
        in.I32();
    ASSERT_EQ(in.I32(), 2);
    for (int player = 0; player < 2; ++player) {
        in.Text();
        const int32_t numberid = in.I32();
        for (int i = 0; i < 2; ++i)
            in.I32();
        in.U8();
        in.U8();
        in.Text();
        for (int i = 0; i < 6; ++i) {
            in.I32();
            in.U8();
        }
        in.U8();
        in.Text();
        in.Text();
        EXPECT_EQ(in.I8(), numberid == 10001 ? '1' : '0') << numberid;
        for (int i = 0; i < 8 + 10 + 17; ++i)
            in.I32();
    }
    EXPECT_TRUE(in.Done());
}

// Beans the hall gives outside a round (here the free beans of the welfare page, asked for on the
// lobby link) reach every room the player is in, and the players at its table there hear that
// their table's players changed, so that their game clients take the new figure.
TEST_F(DevHallRoomTest, ChangedBeansReachEveryRoomOfThePlayerAndItsTable)
{
    auto lobby = Connect(hall.LobbyPort());
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    auto firstElsewhere = Enter(10001, "hall123", 0, 102);
    auto other = Enter(10900, "gm789", 0, 102);
    Sit(*first, 10001, 1, 0);
    Sit(*second, 10002, 1, 1);
    ASSERT_TRUE(WaitUntil([&] {
        int32_t table = 0, seat = 0;
        return hall.Rooms().SeatOf(kRoom, 10001, &table, &seat) && hall.Rooms().SeatOf(kRoom, 10002, &table, &seat);
    }));
    const int32_t before = hall.Accounts().FindById(10001)->coin3;
    SimLink* links[] = {first.get(), second.get(), firstElsewhere.get(), other.get()};
    int counts[4], news[4];
    for (int i = 0; i < 4; ++i) {
        counts[i] = links[i]->CountOf(11);
        news[i] = static_cast<int>(links[i]->Frames().size()) - 1;
    }
    Send(*lobby, 25040, BodyWriter().I32(kArea).I32(10001).Text("player1").Text(Digest("hall123")).I32(21).I32(0));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Frame values;
        ASSERT_TRUE(links[i]->WaitFrame(11, kWaitMs, &values, counts[i]));
        BodyReader in(values.body);
        EXPECT_EQ(in.I32(), kArea);
        EXPECT_EQ(in.I32(), 10001);
        for (int skip = 0; skip < 4; ++skip)
            in.I32();
        EXPECT_EQ(in.I32(), before + 3000);
        // Those at the table are told with their values; the others, looked at after them, are given
        // a moment of their own for news that must not come.
        const bool atTheTable = i < 2;
        const int told = NextFrame(
            *links[i], news[i],
            [](const Frame& frame) {
                const Result result = ReadResult(frame);
                return frame.id == 6 && result.pid == 18070 && result.reason == 98051;
            },
            atTheTable ? kWaitMs : 1000);
        EXPECT_EQ(told >= 0, atTheTable) << "the table's news";
    }
}

// A bank transfer's recipient is told as a system message (channel 1) in the room it is in, besides
// getting its values; a recipient in no room is told in the first room it enters.
TEST_F(DevHallRoomTest, ATransfersRecipientHearsOfItInItsRoom)
{
    auto lobby = Connect(hall.LobbyPort());
    const auto give = [&](int32_t amount, int results) {
        Send(*lobby, 25181,
             BodyWriter().I32(kArea).I32(10001).I32(kArea).I32(10002).I32(amount).Text(
                 Digest(devhall::kInitialBankPassword)));
        Frame result;
        return lobby->WaitFrame(6, kWaitMs, &result, results) && ReadResult(result).reason == 0;
    };
    const auto told = [](int32_t amount) {
        return devhall::Gbk(reinterpret_cast<const char*>(u8"棋手一通过银行赠送给您") + std::to_string(amount) +
                            reinterpret_cast<const char*>(u8"欢乐豆，已存入您的银行。"));
    };
    const auto hears = [&](SimLink& link, int32_t amount) {
        return WaitUntil([&] {
            return NextFrame(link, -1, [&](const Frame& frame) {
                       return frame.id == 18003 && ReadChat(frame).channel == 1 && ReadChat(frame).text == told(amount);
                   }) >= 0;
        });
    };
    ASSERT_TRUE(give(1000, 0));
    auto recipient = Enter(10002, "hall456");
    EXPECT_TRUE(hears(*recipient, 1000)) << "the transfer made while the recipient was in no room";
    ASSERT_TRUE(give(2000, 1));
    EXPECT_TRUE(hears(*recipient, 2000)) << "the transfer made while it is in the room";
    auto again = Enter(10002, "hall456", 0, 102);
    Send(*again, 18001, BodyWriter().I32(102).I32(18021).I32(0).I32(0).I32(0));
    ASSERT_TRUE(again->WaitFrame(18021, kWaitMs));
    const std::vector<Frame> frames = again->Frames();  // the answer comes after anything of the entry
    EXPECT_TRUE(std::none_of(frames.begin(), frames.end(), [](const Frame& frame) {
        return frame.id == 18003 && ReadChat(frame).channel == 1;
    })) << "told once";
}

// A player renamed in the user centre (25060 on its lobby link) is renamed in every room it is in:
// everyone there hears its new base information (message 10 of the game link), the rooms' records
// carry the new nickname, and the table it sits at hears that its players changed.
TEST_F(DevHallRoomTest, ARenamedPlayerIsRenamedInEveryRoomItIsIn)
{
    auto lobby = Connect(hall.LobbyPort());
    auto renamed = Enter(10002, "hall456");
    auto renamedElsewhere = Enter(10002, "hall456", 0, 102);
    auto first = Enter(10001, "hall123");
    auto other = Enter(10900, "gm789", 0, 102);
    auto away = Enter(10001, "hall123", 0, 103);
    Sit(*renamed, 10002, 1, 1);
    Sit(*first, 10001, 1, 0);
    ASSERT_TRUE(WaitUntil([&] {
        int32_t table = 0, seat = 0;
        return hall.Rooms().SeatOf(kRoom, 10001, &table, &seat) && hall.Rooms().SeatOf(kRoom, 10002, &table, &seat);
    }));
    SimLink* links[] = {renamed.get(), renamedElsewhere.get(), first.get(), other.get(), away.get()};
    int news[5];
    for (int i = 0; i < 5; ++i)
        news[i] = static_cast<int>(links[i]->Frames().size()) - 1;
    Send(*lobby, 25060,
         BodyWriter().I32(10002).I32(kArea).Text(Digest("hall456")).Text("Renamed02").I16(0).I32(0).I32(3).I32(5));
    Frame result;
    ASSERT_TRUE(lobby->WaitFrame(6, kWaitMs, &result));
    ASSERT_EQ(ReadResult(result).reason, 0);
    // Frames that came after the rename, counted once every room of the player had its own: the
    // hall sends them all before it answers, so none is on its way then.
    const auto after = [&](int i, auto test) {
        const std::vector<Frame> frames = links[i]->Frames();
        for (size_t f = static_cast<size_t>(news[i] + 1); f < frames.size(); ++f)
            if (test(frames[f]))
                return static_cast<int>(f);
        return -1;
    };
    const auto isBase = [](const Frame& frame) { return frame.id == 10; };
    ASSERT_TRUE(WaitUntil([&] {
        for (int i = 0; i < 4; ++i)
            if (after(i, isBase) < 0)
                return false;
        return after(0, IsTableNews) >= 0 && after(2, IsTableNews) >= 0;
    })) << "every room of the player hears of it";
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const int base = after(i, isBase);
        ASSERT_EQ(base >= 0, i < 4) << "the new base information goes only to the rooms that hold the player";
        if (base < 0)
            continue;
        const Frame frame = links[i]->Frames()[static_cast<size_t>(base)];
        BodyReader in(frame.body);
        EXPECT_EQ(in.I32(), kArea);
        EXPECT_EQ(in.I32(), 10002);
        EXPECT_EQ(in.Text(), "player2");
        EXPECT_EQ(in.Text(), "Renamed02");
        EXPECT_EQ(in.I8(), '0');
        EXPECT_EQ(in.I32(), 3) << "the figure";
        EXPECT_EQ(in.I32(), 5) << "the head picture";
        EXPECT_EQ(after(i, IsTableNews) > base, i == 0 || i == 2) << "the table's news follows for its players";
    }
    const int pages = first->CountOf(18022);
    Send(*first, 18001, BodyWriter().I32(kRoom).I32(18022).I32(0).I32(0).I32(0));
    Frame page;
    ASSERT_TRUE(first->WaitFrame(18022, kWaitMs, &page, pages));
    for (const PlayerRecord& record : ReadPlayerPage(page))
        if (record.numberid == 10002) {
            EXPECT_EQ(record.nickname, "Renamed02") << "the room's record";
        }
}

// A game-master command record: code, result -1, target, area, reserved, operand 1, two zeros, text.
BodyWriter GmCommand(int32_t code, int32_t target, int32_t operand1 = 0)
{
    return BodyWriter().I32(code).I32(-1).I32(target).I32(0).I32(0).I32(operand1).I32(0).I32(0).Text("");
}

int32_t GmAnswerResult(SimLink& link, int index, int32_t* code = nullptr, int32_t* operand1 = nullptr)
{
    Frame answer;
    if (!link.WaitFrame(29001, kWaitMs, &answer, index))
        return -2;
    BodyReader in(answer.body);
    const int32_t answered = in.I32();
    const int32_t result = in.I32();
    for (int i = 0; i < 3; ++i)
        in.I32();
    if (code)
        *code = answered;
    if (operand1)
        *operand1 = in.I32();
    return result;
}

TEST_F(DevHallRoomTest, GameMasterCommandsRunOnlyForTheGameMaster)
{
    auto player = Enter(10001, "hall123");
    Send(*player, 29001, GmCommand(7, 10002, 9));
    EXPECT_EQ(GmAnswerResult(*player, 0), devhall::kNotGameMaster);

    auto master = Enter(10900, "gm789");
    Frame settings;
    ASSERT_TRUE(master->WaitFrame(18011, kWaitMs, &settings));  // the room's gifts and flower offer
    Send(*master, 29001, GmCommand(7, 10002, 9));
    Send(*master, 29001, GmCommand(6, 10002));
    Send(*master, 29001, GmCommand(6, 424242));
    int32_t code = 0, flags = 0;
    EXPECT_EQ(GmAnswerResult(*master, 0, &code), 0);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(GmAnswerResult(*master, 1, &code, &flags), 0);
    EXPECT_EQ(flags, 9);  // as the game master set them
    EXPECT_EQ(GmAnswerResult(*master, 2), 105001);

    Send(*master, 29001, GmCommand(32, 10002));
    Send(*master, 29001, GmCommand(51, 10900));
    Frame data, online;
    ASSERT_TRUE(master->WaitFrame(29006, kWaitMs, &data));
    ASSERT_TRUE(master->WaitFrame(29004, kWaitMs, &online));
    BodyReader list(online.body);
    list.I32();
    EXPECT_EQ(list.I32(), 2);  // both players in the room
    EXPECT_EQ(hall.DialogServices().GmCommands(),
              (std::vector<std::pair<int32_t, int32_t>>{{7, 10900}, {6, 10900}, {6, 10900}, {32, 10900}, {51, 10900}}));
}

TEST_F(DevHallRoomTest, FlowersTradeAtTheOfferedRateAndProfilesAnswer)
{
    auto player = Enter(10001, "hall123");
    const auto exchange = [&](int32_t used, int32_t kind) {
        Send(*player, 28205, BodyWriter().I32(kArea).I32(10001).Text("").Text("").I32(5).I32(used).I32(kind).I32(0));
    };
    exchange(20, 1);
    exchange(40, 1);
    Frame first, second, values;
    ASSERT_TRUE(player->WaitFrame(6, kWaitMs, &first, 1));
    ASSERT_TRUE(player->WaitFrame(6, kWaitMs, &second, 2));
    EXPECT_EQ(ReadResult(first).pid, 28205);
    EXPECT_EQ(ReadResult(first).reason, 0);
    EXPECT_EQ(ReadResult(second).reason, 98031);  // 10 flowers left
    ASSERT_TRUE(player->WaitFrame(11, kWaitMs, &values));
    BodyReader in(values.body);
    for (int i = 0; i < 4; ++i)
        in.I32();
    in.I32();
    in.I32();
    EXPECT_EQ(in.I32(), 20000 + 20 * 800);
    in.I32();
    in.I32();
    EXPECT_EQ(in.I32(), 10);

    Send(*player, 25201, BodyWriter().I32(kArea).I32(10002).I32(1).Text(""));
    Frame signature;
    ASSERT_TRUE(player->WaitFrame(25201, kWaitMs, &signature));
    BodyReader text(signature.body);
    EXPECT_EQ(text.I32(), kArea);
    EXPECT_EQ(text.I32(), 10002);
    EXPECT_EQ(text.I32(), 1);
    EXPECT_FALSE(text.Text().empty());
}

TEST_F(DevHallTest, CardsAreRedeemedOnceForTheSignedInPlayer)
{
    auto stranger = Connect(hall.LobbyPort());
    const auto redeem = [&](SimLink& link, const char* code) {
        Send(link, 25170, BodyWriter().I32(1).I32(kArea).I32(10001).Text(code));
    };
    redeem(*stranger, devhall::kRechargeCard);  // signed in as nobody: no answer
    auto link = Connect(hall.LobbyPort());
    SendLogin(*link, "player1", Digest("hall123"));
    ASSERT_TRUE(link->WaitFrame(6, kWaitMs));
    for (const char* code : {devhall::kRechargeCard, devhall::kRechargeCard, "0000111122223333", devhall::kNoviceCard,
                             devhall::kNoviceCard})
        redeem(*link, code);
    const Result expected[] = {{25170, 0, 1, 3, 5000},
                               {25170, 105061, 0, 0, 0},
                               {25170, 105060, 0, 0, 0},
                               {25170, 0, 0, 3, 2000},
                               {25170, 105063, 0, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        Frame frame;
        ASSERT_TRUE(link->WaitFrame(6, kWaitMs, &frame, i + 1));
        const Result r = ReadResult(frame);
        EXPECT_EQ(r.pid, expected[i].pid);
        EXPECT_EQ(r.reason, expected[i].reason) << i;
        EXPECT_EQ(r.ext1, expected[i].ext1) << i;
        EXPECT_EQ(r.ext2, expected[i].ext2) << i;
        EXPECT_EQ(r.ext3, expected[i].ext3) << i;
    }
    EXPECT_FALSE(stranger->WaitFrame(6, 0));
    EXPECT_EQ(hall.Lobby().SignedIn(), 1);
}

}  // namespace

namespace {

TEST_F(DevHallRoomTest, ChatGoesToTheRoomAsItsSendersAndTheBigLoudspeakerToEveryRoom)
{
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    auto elsewhere = Enter(10002, "hall456", 0, 102);  // the same player in another room, on a link of its own
    // Each newcomer is shown the room's notice.
    Frame notice;
    ASSERT_TRUE(second->WaitFrame(18003, kWaitMs, &notice));
    EXPECT_EQ(ReadChat(notice).channel, 0x10000);
    EXPECT_EQ(ReadChat(notice).matchid, kRoom);
    EXPECT_NE(ReadChat(notice).text.find(devhall::Gbk(reinterpret_cast<const char*>(u8"请文明聊天"))),
              std::string::npos);

    SendChat(*first, kRoom, 64, "hello");
    SendChat(*first, kRoom, 4, "not a room line");
    SendChat(*first, kRoom, 16, "to everyone");
    for (SimLink* link : {first.get(), second.get()}) {
        Frame line;
        ASSERT_TRUE(link->WaitFrame(18003, kWaitMs, &line, 1));
        const ChatLine chat = ReadChat(line);
        EXPECT_EQ(chat.channel, 64);
        EXPECT_EQ(chat.numberid, 10001);
        EXPECT_EQ(chat.areaid, kArea);
        EXPECT_EQ(chat.nickname, devhall::Gbk(reinterpret_cast<const char*>(u8"棋手一")));
        EXPECT_EQ(chat.text, "hello");
        EXPECT_EQ(chat.colour, 0x0000FF);
        ASSERT_TRUE(link->WaitFrame(18003, kWaitMs, &line, 2));
        EXPECT_EQ(ReadChat(line).channel, 16) << "channel 4 is not relayed";
    }
    // The big loudspeaker reaches the other room too; its room chat does not.
    Frame line;
    ASSERT_TRUE(elsewhere->WaitFrame(18003, kWaitMs, &line, 1));
    EXPECT_EQ(ReadChat(line).text, "to everyone");
    EXPECT_EQ(elsewhere->CountOf(18003), 2);
    // A link that entered no room speaks in none.
    auto stranger = Connect(hall.GamePort());
    SendChat(*stranger, kRoom, 64, "unheard");
    SendChat(*first, kRoom, 64, "marker");
    ASSERT_TRUE(second->WaitFrame(18003, kWaitMs, &line, 3));
    EXPECT_EQ(ReadChat(line).text, "marker");
}

// The game starts with 18040 at both seats. At a round's end the loser pays the winner the stake
// and both count the round: the table gets the result line (18003 of the system) and record
// (18060), the players' new values and rounds, then the news that its players changed; each
// player's lobby both players' new beans (11).
TEST_F(DevHallRoomTest, ARoundsEndMovesTheStakeAndTellsTheTableAndBothLobbies)
{
    std::unique_ptr<SimLink> lobbies[2] = {Connect(hall.LobbyPort()), Connect(hall.LobbyPort())};
    SendLogin(*lobbies[0], "player1", Digest("hall123"));
    SendLogin(*lobbies[1], "player2", Digest("hall456"));
    for (auto& lobby : lobbies)
        ASSERT_TRUE(lobby->WaitFrame(11, kWaitMs)) << "signed in";
    const int32_t before[2] = {hall.Accounts().FindById(10001)->coin3, hall.Accounts().FindById(10002)->coin3};
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    Sit(*first, 10001, 2, 0);
    Sit(*second, 10002, 2, 1);
    ASSERT_TRUE(first->WaitFrame(18070, kWaitMs, nullptr, 1));
    for (SimLink* link : {first.get(), second.get()})
        Send(*link, 20001, BodyWriter().I32(kRoom));
    for (SimLink* link : {first.get(), second.get()}) {
        Frame start;
        ASSERT_TRUE(link->WaitFrame(18040, kWaitMs, &start));
        BodyReader in(start.body);
        EXPECT_EQ(in.I32(), kRoom);
        EXPECT_EQ(in.I32(), 0);
    }
    SendGame(*second, {'R', 0});
    ASSERT_EQ(hall.SampleGame().WaitResult(kRoom, kWaitMs, 2), 0);

    const int32_t stake = devhall::RoundResults::kStake;
    const std::string one = devhall::Gbk(reinterpret_cast<const char*>(u8"棋手一"));
    const std::string two = devhall::Gbk(reinterpret_cast<const char*>(u8"棋手二"));
    const std::string beans = devhall::Gbk(reinterpret_cast<const char*>(u8"欢乐豆"));
    for (SimLink* link : {first.get(), second.get()}) {
        Frame line, result;
        ASSERT_TRUE(link->WaitFrame(18003, kWaitMs, &line, 1)) << "after the room's notice";
        EXPECT_EQ(ReadChat(line).channel, 0);
        EXPECT_EQ(ReadChat(line).text,
                  devhall::Gbk(reinterpret_cast<const char*>(u8"第2桌第1局：")) + one +
                      devhall::Gbk(reinterpret_cast<const char*>(u8"胜")) + two +
                      devhall::Gbk(reinterpret_cast<const char*>(u8"（认输），")) + one + beans + "+100" +
                      devhall::Gbk(reinterpret_cast<const char*>(u8"，")) + two + beans + "-100");
        ASSERT_TRUE(link->WaitFrame(18060, kWaitMs, &result));
        BodyReader in(result.body);
        in.I32();
        EXPECT_EQ(in.I32(), kRoom);
        in.I32();  // the colour
        ASSERT_EQ(in.I32(), 3);
        EXPECT_EQ(in.Text(),
                  devhall::Gbk(reinterpret_cast<const char*>(u8"本局结果：")) + one +
                      devhall::Gbk(reinterpret_cast<const char*>(u8"胜")));
        EXPECT_EQ(in.Text(), one + "  " + beans + " +100");
        EXPECT_EQ(in.Text(), two + "  " + beans + " -100");
        EXPECT_EQ(in.I32(), 0);
        EXPECT_TRUE(in.Done());

        // Then both players' values (11) and game records (12: where each sits, its rounds), and
        // after them the news that the table's players changed.
        const int resultPlace = NextFrame(*link, -1, [](const Frame& frame) { return frame.id == 18060; });
        const int news = NextFrame(*link, resultPlace, IsTableNews);
        ASSERT_GE(news, 0);
        const std::vector<Frame> frames = link->Frames();
        std::vector<int> ids;
        for (int i = resultPlace + 1; i < news; ++i)
            ids.push_back(frames[i].id);
        ASSERT_EQ(ids, (std::vector<int>{11, 12, 11, 12}));
        for (int i = news - 4; i < news; i += 2) {
            BodyReader values(frames[i].body), game(frames[i + 1].body);
            values.I32();
            const int32_t numberid = values.I32();
            for (int skip = 0; skip < 4; ++skip)
                values.I32();
            EXPECT_EQ(values.I32(), numberid == 10001 ? before[0] + stake : before[1] - stake);
            EXPECT_EQ(game.I32(), kArea);
            EXPECT_EQ(game.I32(), numberid);
            const int32_t record[9] = {game.I32(), game.I32(), game.I32(), game.I32(), game.I32(),
                                       game.I32(), game.I32(), game.I32(), game.I32()};
            const int32_t won = numberid == 10001;
            // score, wins, losses, draws, status, matchid, table, seat, rounds
            EXPECT_EQ(std::vector<int32_t>(record, record + 9),
                      (std::vector<int32_t>{0, won, 1 - won, 0, 2, kRoom, 2, 1 - won, 1}));
        }
    }
    EXPECT_EQ(hall.Accounts().FindById(10001)->coin3, before[0] + stake);
    EXPECT_EQ(hall.Accounts().FindById(10002)->coin3, before[1] - stake);
    // The rounds are the accounts' own, kept in the accounts file.
    devhall::AccountBook reread;
    std::string error;
    ASSERT_TRUE(reread.Open(options.dataFolder, hall.Deployment(), false, &error)) << error;
    EXPECT_EQ(reread.FindById(10001)->wins, 1);
    EXPECT_EQ(reread.FindById(10002)->losses, 1);
    EXPECT_EQ(reread.FindById(10002)->wins + reread.FindById(10002)->draws, 0);
    for (auto& lobby : lobbies) {
        std::map<int32_t, int32_t> shown;  // numberid: beans
        for (int i = 1; i <= 2; ++i) {
            Frame values;
            ASSERT_TRUE(lobby->WaitFrame(11, kWaitMs, &values, i));
            BodyReader in(values.body);
            EXPECT_EQ(in.I32(), kArea);
            const int32_t numberid = in.I32();
            for (int skip = 0; skip < 4; ++skip)
                in.I32();
            shown[numberid] = in.I32();
        }
        EXPECT_EQ(shown, (std::map<int32_t, int32_t>{{10001, before[0] + stake}, {10002, before[1] - stake}}));
    }
}

// A line of a table (channel 4) and a quip (32, with its sound) go to the players at the
// sender's table only; a line of the room (64) to everyone in the room.
TEST_F(DevHallRoomTest, TableLinesGoToTheSendersTableOnly)
{
    auto first = Enter(10001, "hall123");
    auto second = Enter(10002, "hall456");
    Sit(*first, 10001, 3, 0);
    ASSERT_TRUE(second->WaitFrame(18070, kWaitMs));
    const auto chat = [](SimLink& link, int32_t channel, const char* text, const char* sound) {
        Send(link, 18003,
             BodyWriter().I32(kRoom).I32(channel).I32(10001).I32(kArea).Text(text).Text("").I32(0).Text(sound).I32(0));
    };
    chat(*first, 4, "at the table", "");
    chat(*first, 32, "a quip", "Sample/sound/pun1/2.wav");
    chat(*first, 64, "in the room", "");
    Frame frame;
    ASSERT_TRUE(second->WaitFrame(18003, kWaitMs, &frame, 1)) << "after the room's notice";
    EXPECT_EQ(ReadChat(frame).text, "in the room");
    EXPECT_EQ(second->CountOf(18003), 2) << "nothing of the table reaches the room";
    const std::pair<const char*, int32_t> expected[] = {{"at the table", 4}, {"a quip", 32}, {"in the room", 64}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(first->WaitFrame(18003, kWaitMs, &frame, i + 1));
        EXPECT_EQ(ReadChat(frame).text, expected[i].first);
        EXPECT_EQ(ReadChat(frame).channel, expected[i].second);
    }
    ASSERT_TRUE(first->WaitFrame(18003, kWaitMs, &frame, 2));
    BodyReader in(frame.body);
    for (int i = 0; i < 4; ++i)
        in.I32();
    in.Text();
    in.Text();
    in.I32();
    EXPECT_EQ(in.Text(), "Sample/sound/pun1/2.wav") << "the quip's sound goes with it";
    EXPECT_EQ(hall.Rooms().ChatLines(kRoom), 3);
}

}  // namespace
