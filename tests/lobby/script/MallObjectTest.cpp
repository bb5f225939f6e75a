// "Quarn.Mall": the records of every method, the cached mall, and one item's description for the room script.
#include "ScriptObjectFixture.h"

#include "lobby/clients/PropTable.h"
#include "lobby/core/MallSink.h"
#include "lobby/script/objects/MallObject.h"

#include "foundation/util/LocalPlayer.h"
#include "foundation/config/PasswordDigest.h"
#include "tools/testkit/LogLines.h"

namespace {

// Runs Lua snippets against the "Quarn.Mall" object and checks what comes out at the mall's sink.
// The sink here keeps what it is handed and notes a text for each call, so a test can compare both
// the order of the calls and the fields of a record. The fixture signs in a player and plugs the
// sink into the one CMallApp; that instance, the local player and the tables g_mallprop and
// g_mybag are shared by the tests, so they are set up before a test and put back after it. A
// derived fixture adds a room script whose callback stores its arguments in Lua globals, where the
// tests read them back.
class RecordingMallSink : public IMallSink {
public:
    bool Send28208(const CoinRequest28208* record) override
    {
        // The copy lets a test read the record after the script has ended, whatever becomes of the
        // caller's own one.
        buys.push_back(*record);
        return Note("28208");
    }
    bool Send28207(const BagRequest* record) override
    {
        // Area and number go into lists of their own, while the count is found only in the call
        // text, as in "28207 count 0".
        bagAreas.push_back(record->areaid);
        bagNumbers.push_back(record->numberid);
        return Note("28207 count " + std::to_string(record->count));
    }
    bool Send28209(const CoinRequest28209* record) override
    {
        uses.push_back(*record);
        return Note("28209");
    }
    bool Send28211(const CoinRequest28211* record) override
    {
        cleans.push_back(*record);
        return Note("28211");
    }
    bool Send18091(FindPlayerRecord* record) override
    {
        finds.push_back(*record);
        return Note("18091");
    }
    bool SendCoin25060(const LobbyRequest25060* record) override
    {
        renames.push_back(*record);
        return Note("25060");
    }
    // Presents arrive in the same record type as uses (28209), so the separate list and the noted
    // number are what tell the two apart.
    bool Send28210(const CoinRequest28209* record) override
    {
        presents.push_back(*record);
        return Note("28210");
    }
    // No list is kept for this one: the area the pointer leads to becomes part of the text, as in
    // "28103 area 7".
    bool Send28103(const int32_t* areaid) override { return Note("28103 area " + std::to_string(*areaid)); }
    bool Send28215(const FourIntRecord* record) override
    {
        return Note("28215 " + std::to_string(record->value1) + "," + std::to_string(record->value2) + "," +
                    std::to_string(record->value3) + "," + std::to_string(record->value4));
    }
    bool Reserved() override { return Note("Reserved"); }
    bool Send28217() override { return Note("28217"); }

    // The return value is passed on by the sink's methods, so the mall sees its sends succeed.
    bool Note(const std::string& call)
    {
        calls.push_back(call);
        return true;
    }
    std::vector<std::string> calls;
    std::vector<CoinRequest28208> buys;
    std::vector<CoinRequest28209> uses, presents;
    std::vector<CoinRequest28211> cleans;
    std::vector<FindPlayerRecord> finds;
    std::vector<LobbyRequest25060> renames;
    std::vector<int32_t> bagAreas, bagNumbers;
};

// Compared as a terminated string with the pwddigest of the sent records, which must carry it
// unchanged.
const char kDigest[] = "0123456789ABCDEF0123456789ABCDEF";

PropInfo MakeItem(int32_t itemid, int32_t propareaid, int32_t order)
{
    PropInfo item;
    // Clears the whole record first: a field that a test does not set is zero and a text is empty,
    // so expected values do not hang on leftover memory.
    std::memset(&item, 0, sizeof item);
    item.itemid = itemid;
    item.propareaid = propareaid;
    item.order = order;
    std::snprintf(item.name, sizeof item.name, "item%d", itemid);
    return item;
}

// A signed-in player, an empty mall and bag, and the recording sink in place before the script
// runs.
class MallObjectTest : public ScriptObjectTest {
protected:
    void SetUp() override
    {
        ScriptObjectTest::SetUp();
        // Both tables are global, so entries put in by another test would otherwise change whether
        // the mall counts as empty.
        g_mallprop.Clear();
        g_mybag.Clear();
        RoomPlayer self;
        self.areaid = 7;
        self.numberid = 90001;
        // The two pictures differ on purpose: 12 and 34 show which of them lands in which field of
        // the rename record.
        self.base.avatar = 12;
        self.base.clientavatar = 34;
        // The character '1', not the number 1; the rename test relies on the difference.
        self.base.sex = '1';
        std::strcpy(self.pwddigest, kDigest);
        g_localPlayer.SetSelf(self);
        CMallApp::GetInstance()->SetSink(&m_sink);
    }
    void TearDown() override
    {
        // The sink is a member of the fixture and the mall object lives on, so the pointer has to
        // be taken out before the fixture is destroyed.
        CMallApp::GetInstance()->SetSink(nullptr);
        g_mallprop.Clear();
        g_mybag.Clear();
        g_localPlayer.SetSelf(RoomPlayer());
        ScriptObjectTest::TearDown();
    }

    RecordingMallSink m_sink;
};

TEST_F(MallObjectTest, BuyAndPresentCarryTheLoginDigestAndThePasswordDigest)
{
    ASSERT_EQ(Run("local mall = GetObject('Quarn.Mall')\n"
                  "mall:BuyProp(1001, 3, 'pw')\nmall:PresentProp(1002, 4, 90002, 'pw2')\n"),
              0);
    ASSERT_EQ(m_sink.buys.size(), 1u);
    const CoinRequest28208& buy = m_sink.buys[0];
    EXPECT_EQ(buy.areaid, 7);
    EXPECT_EQ(buy.numberid, 90001);
    EXPECT_STREQ(buy.pwddigest, kDigest);
    EXPECT_EQ(std::string(buy.passworddigest), PasswordDigestString("pw"));
    EXPECT_EQ(buy.value3, 1001);
    EXPECT_EQ(buy.value4, 3);
    ASSERT_EQ(m_sink.presents.size(), 1u);
    const CoinRequest28209& present = m_sink.presents[0];
    // Two pairs of area and number: the sender 7, 90001, then the receiver 7, 90002. The script
    // names only the receiver's number, so the receiver's area is the player's own.
    EXPECT_EQ(std::vector<int32_t>(present.values, present.values + 4), (std::vector<int32_t>{7, 90001, 7, 90002}));
    EXPECT_STREQ(present.pwddigest, kDigest);
    EXPECT_EQ(std::string(present.passworddigest), PasswordDigestString("pw2"));
    EXPECT_EQ(present.propid, 1002);
    // The script's second argument, 4, ends up here, while a use by UseProp has a fixed 1 in the
    // same field.
    EXPECT_EQ(present.value6, 4);
}

TEST_F(MallObjectTest, UseProp7SendsTheUseWithPropidAndOne)
{
    ASSERT_EQ(Run("GetObject('Quarn.Mall'):UseProp(7, 'ignored')"), 0);
    ASSERT_EQ(m_sink.calls, std::vector<std::string>{"28209"});
    const CoinRequest28209& use = m_sink.uses[0];
    // The same two pairs as in a present, but the player is also the receiver: an item is used on
    // oneself.
    EXPECT_EQ(std::vector<int32_t>(use.values, use.values + 4), (std::vector<int32_t>{7, 90001, 7, 90001}));
    EXPECT_STREQ(use.pwddigest, kDigest);
    // Compares the field over its full size, not up to the first zero, so any byte of the script's
    // text or of a digest left in it would fail the test.
    EXPECT_EQ(std::string(use.passworddigest, sizeof use.passworddigest), std::string(sizeof use.passworddigest, '\0'));
    EXPECT_EQ(use.propid, 7);
    EXPECT_EQ(use.value6, 1);
}

TEST_F(MallObjectTest, TheRenameCardSends25060WithTheSexByteReadAsACharacter)
{
    ASSERT_EQ(Run(u8"GetObject('Quarn.Mall'):UseProp(1005, '新的名字很长很长很长很长很长')"), 0);
    ASSERT_EQ(m_sink.calls, std::vector<std::string>{"25060"});
    const LobbyRequest25060& rename = m_sink.renames[0];
    EXPECT_EQ(rename.numberid, 90001);
    EXPECT_EQ(rename.areaid, 7);
    EXPECT_STREQ(rename.pwddigest, kDigest);
    // The name has 14 characters of two bytes, 28 bytes in all; the first 20 bytes remain, which
    // are ten whole characters.
    EXPECT_EQ(std::string(rename.nickname), std::string("新的名字很长很长很长很长很长").substr(0, 20));
    EXPECT_EQ(rename.reserved, 0);
    EXPECT_EQ(rename.gender, 1) << "the character '1'";
    // The player's own pictures in the order the coin server reads the card's: the client head
    // picture, then the lobby figure (the user centre's 25060 to the lobby server has the other).
    EXPECT_EQ(rename.figure, 34) << "first the client head picture, clientavatar";
    EXPECT_EQ(rename.headpicture, 12) << "then the lobby figure, avatar";

    // Changes the sex byte alone and renames again, so a difference in gender between the two
    // records can come only from it.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.base.sex = 1; });
    ASSERT_EQ(Run("GetObject('Quarn.Mall'):UseProp(1005, 'abc')"), 0);
    ASSERT_EQ(m_sink.renames.size(), 2u);
    EXPECT_EQ(m_sink.renames[1].gender, 0) << "the number 1 is not the character '1'";
}

TEST_F(MallObjectTest, CleanScoreFindPlayerAvatarBagAndLotteryRecords)
{
    ASSERT_EQ(Run("local mall = GetObject('Quarn.Mall')\n"
                  "mall:UseCleanScore(11, 12, 13, 14)\nmall:UseFindPlayer(99, 80808)\n"
                  "mall:PutOnAvatar(5)\nmall:GetMyItem()\nmall:DoLottery()\n"),
              0);
    // The texts follow the order of the script's calls. In 28215 the script's 5 stands between
    // values of the player, and the lottery request carries no data.
    EXPECT_EQ(m_sink.calls,
              (std::vector<std::string>{"28211", "18091", "28215 7,90001,5,7", "28207 count 0", "28217"}));
    const CoinRequest28211& clean = m_sink.cleans[0];
    EXPECT_EQ(std::vector<int32_t>(clean.values, clean.values + 4), (std::vector<int32_t>{7, 90001, 7, 90001}));
    // The script's four arguments in their own order; the player's two pairs are in the values
    // array.
    EXPECT_EQ(std::vector<int32_t>(clean.more, clean.more + 4), (std::vector<int32_t>{11, 12, 13, 14}));
    const FindPlayerRecord& find = m_sink.finds[0];
    EXPECT_EQ(find.numberid, 90001);
    EXPECT_EQ(find.areaid, 7);
    EXPECT_EQ(find.findnumberid, 80808);
    EXPECT_EQ(find.value4, 7);
    // One sum covers five fields: the script's first argument, 99, would show here if it had been
    // copied into one of them.
    EXPECT_EQ(find.matchid + find.tableid + find.seat + find.status + find.value9, 0);
    EXPECT_EQ(m_sink.bagAreas, std::vector<int32_t>{7});
    EXPECT_EQ(m_sink.bagNumbers, std::vector<int32_t>{90001});
}

TEST_F(MallObjectTest, WithoutTheSinkNothingIsSentAndTheMallIsStillLogged)
{
    LogLines lines;
    LogInit("lobby", 1, LOG_DEBUG, &lines);
    // Undoes what SetUp did, so the script's calls meet a mall without a sink; they must still run
    // without a script error.
    CMallApp::GetInstance()->SetSink(nullptr);
    ASSERT_EQ(Run("local mall = GetObject('Quarn.Mall')\n"
                  "mall:BuyProp(1, 1, 'x')\nmall:UseProp(7)\nmall:GetMallItem()\nmall:GetMyItem()\nmall:DoLottery()\n"),
              0);
    // The size is logged before or regardless of the sending, so the line appears with no sink as
    // well.
    EXPECT_TRUE(lines.Contains("[INFO ] CMallApp::GetMallItem(), _mallprop.size() = 0"));
    EXPECT_TRUE(lines.Contains("[INFO ] CMallApp::GetMyItem(), _mybag.size() = 0"));
    // The log writes into the local LogLines, so it is closed before that object goes out of
    // scope.
    LogClose();
    EXPECT_TRUE(m_sink.calls.empty());
}

TEST_F(MallObjectTest, GetMallItemAsksTheServerOnlyForAnEmptyMallAndHandsACachedOneToTheMainWindow)
{
    LogLines lines;
    LogInit("lobby", 1, LOG_DEBUG, &lines);
    ASSERT_EQ(Run("GetObject('Quarn.Mall'):GetMallItem()"), 0);
    // The mall is still empty here, so the list is requested for the player's area.
    EXPECT_EQ(m_sink.calls, std::vector<std::string>{"28103 area 7"});

    // The key joins item id and area, so the five items take five entries and the next call finds
    // a filled mall.
    for (int32_t i = 1; i <= 5; ++i)
        g_mallprop.Put(MakePropKey(i, 7), MakeItem(i, 7, i));
    CRecorderWnd main;
    ASSERT_TRUE(main.Create(nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    AfxSetMainWnd(&main);
    ASSERT_EQ(Run("GetObject('Quarn.Mall'):GetMallItem()"), 0);
    // The window is a local of this test, so the framework must not go on pointing at it.
    AfxSetMainWnd(nullptr);
    EXPECT_EQ(m_sink.calls.size(), 1u) << "no second request";
    const auto sent = main.Only({WM_USER + 132});
    ASSERT_EQ(sent.size(), 1u) << "sent, not posted: it arrived during the call";
    EXPECT_EQ(sent[0].wParam, reinterpret_cast<WPARAM>(CMallApp::GetInstance()));
    // The address of the global table itself is passed, not a copy, so the receiver reads the live
    // mall.
    EXPECT_EQ(sent[0].lParam, reinterpret_cast<LPARAM>(&g_mallprop));
    EXPECT_TRUE(lines.Contains("[INFO ] CMallApp::GetMallItem(), _mallprop.size() = 5"));
    LogClose();
    main.DestroyWindow();
}

class PropInfoTest : public MallObjectTest {
protected:
    void SetUp() override
    {
        MallObjectTest::SetUp();
        // Written after the base SetUp, which prepares the folder and the Lua state. The keys are
        // sorted because pairs() gives no fixed order, and the joined text then checks the whole
        // set at once.
        WriteScript("NewLobby/layout/Room/luacode/Callback.lua",
                    "function UpdateFunctionPropInfo(propid, info)\n"
                    "  _G.propid = propid\n"
                    "  local keys = {}\n"
                    "  for k in pairs(info) do keys[#keys + 1] = k end\n"
                    "  table.sort(keys)\n"
                    "  _G.keys = table.concat(keys, ',')\n"
                    "  _G.info = info\n"
                    "end\n");
    }
    // Numbers come back as text, so an amount of 6 reads "6". A field that is nil gives the same
    // "" as an empty text.
    std::string Field(const char* key)
    {
        lua_getglobal(m_state, "info");
        lua_getfield(m_state, -1, key);
        const char* value = lua_tostring(m_state, -1);
        // Copied before the pop, since Lua may free the string once it is off the stack.
        std::string text = value ? value : "";
        lua_pop(m_state, 2);
        return text;
    }
};

TEST_F(PropInfoTest, TheRoomScriptGetsTheItemWithTheAmountInTheBag)
{
    LogLines lines;
    LogInit("lobby", 1, LOG_DEBUG, &lines);
    PropInfo item = MakeItem(1003, 7, 2);
    std::strcpy(item.gain, "gain text");
    std::strcpy(item.extra, "extra text");
    // Longer than what the script is to receive: 200 characters go in and 121 are expected below.
    std::memset(item.tiptext, 'x', 200);
    item.ext3 = 77;
    g_mallprop.Put(MakePropKey(1003, 7), item);
    BagProp bag = {};
    bag.propid = 1003;
    bag.areaid = 7;
    bag.amount = 6;
    g_mybag.Put(MakePropKey(1003, 7), bag);

    ASSERT_EQ(Run("GetObject('Quarn.Mall'):GetPropInfo(1003)"), 0);
    EXPECT_EQ(Number("propid"), 1003);
    // The exact set of keys a room script can use; one added, dropped or renamed changes the
    // joined text.
    EXPECT_EQ(Text("keys"),
              "action,desc,discount,ext3,extra,extradesc,gain,gaindesc,itemid,name,order,picid,price,"
              "pricetype,propamount,propareaid,status,stock,tiptext,type,unpack");
    // The amount comes from the bag entry stored under the same key as the mall's item.
    EXPECT_EQ(Field("propamount"), "6");
    EXPECT_EQ(Field("gain"), "gain text");
    EXPECT_EQ(Field("extra"), "extra text");
    EXPECT_EQ(Field("ext3"), "77");
    EXPECT_EQ(Field("tiptext"), std::string(121, 'x'));
    EXPECT_TRUE(lines.Contains("[INFO ] CMallApp::GetPropInfo propid = 1003, amount = 6"));
    LogClose();
    EXPECT_EQ(g_mybag.Size(), 1u);
}

TEST_F(PropInfoTest, AnItemTheMallLacksGivesZerosAndAnErrorLine)
{
    LogLines lines;
    LogInit("lobby", 1, LOG_DEBUG, &lines);
    // The callback is called even for an unknown item, so a room script must be ready for a table
    // of zeros and empty texts.
    ASSERT_EQ(Run("GetObject('Quarn.Mall'):GetPropInfo(1004)"), 0);
    EXPECT_EQ(Number("propid"), 1004);
    EXPECT_EQ(Field("itemid"), "0");
    EXPECT_EQ(Field("propamount"), "0");
    EXPECT_EQ(Field("name"), "");
    EXPECT_TRUE(lines.Contains("[INFO ] CMallApp::GetPropInfo propid = 1004, amount = 0"));
    EXPECT_TRUE(lines.Contains("[ERROR] CMainDlg::GetPropInfo(), 无此道具! propid = 1004, propareaid = 7"));
    LogClose();
    EXPECT_EQ(g_mybag.Size(), 0u) << "no entry is added";
    EXPECT_EQ(g_mallprop.Size(), 0u);
}

// Built on the plain mall fixture, which writes no Callback.lua: the request ends without a log
// line, a script error or a message box.
TEST_F(MallObjectTest, GetPropInfoWithoutTheRoomScriptDoesNothing)
{
    LogLines lines;
    LogInit("lobby", 1, LOG_DEBUG, &lines);
    ASSERT_EQ(Run("GetObject('Quarn.Mall'):GetPropInfo(1003)"), 0);
    EXPECT_FALSE(lines.Contains("GetPropInfo"));
    LogClose();
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace
