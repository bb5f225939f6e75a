// "Quarn.Me", "Quarn.Bank", "Quarn.Speaker", "Quarn.Lottery" and "Quarn.Downloader" against recording sinks.
#include "ScriptObjectFixture.h"

#include "lobby/core/LobbyMessages.h"
#include "lobby/core/BankSink.h"
#include "lobby/core/LotterySink.h"
#include "lobby/core/SpeakerSink.h"
#include "common/protocol/ChatRecord.h"
#include "lobby/script/objects/BankObject.h"
#include "lobby/script/objects/DownloaderObject.h"
#include "lobby/script/objects/LotteryObject.h"
#include "lobby/script/objects/SpeakerObject.h"

#include "foundation/util/LocalPlayer.h"
#include "foundation/config/PasswordDigest.h"
#include "foundation/util/UrlDownLoader.h"
#include "tools/testkit/HttpTestServer.h"

namespace {

// Calls the script objects from Lua and checks what they return, what they hand to the sinks and
// what a download leaves behind. The first fixture signs in a player and plugs recording sinks
// into the bank, speaker and lottery instances, taking them out again afterwards since those
// instances outlive a test. The second runs downloads against a local HTTP server: an outcome is
// posted to a window, whose handler fires the Lua event, and the listeners collect the codes in
// the global table "codes". Because that path goes through the message queue, a test has to pump
// messages before it reads the codes.
class RecordingBankSink : public IBankSink {
public:
    bool Send25090(const LobbyRequest25090* record) override
    {
        requests.push_back(*record);
        return true;
    }
    // Accepted but not recorded, as the tests here look only at 25090.
    bool Send25100(const LobbyRecord25100*) override { return true; }
    std::vector<LobbyRequest25090> requests;
};

class RecordingSpeakerSink : public ISpeakerSink {
public:
    void OnSpeaker(ChatRecord* record, int32_t value) override
    {
        // Copies the record, so the test can still read the text after the call has returned.
        records.push_back(*record);
        values.push_back(value);
    }
    std::vector<ChatRecord> records;
    std::vector<int32_t> values;
};

class RecordingLotterySink : public ILotterySink {
public:
    // Answers false while ExitRoom answers true; the lottery test makes both calls in one script,
    // so a refusal here must not stop the script.
    bool GetLotteryInfo(int32_t matchid) override
    {
        calls.push_back("GetLotteryInfo " + std::to_string(matchid));
        return false;
    }
    bool ExitRoom(int32_t matchid) override
    {
        calls.push_back("ExitRoom " + std::to_string(matchid));
        return true;
    }
    std::vector<std::string> calls;
};

// The player's amounts all differ, so a getter that reads the wrong field gives a visibly wrong
// number.
class PlayerObjectsTest : public ScriptObjectTest {
protected:
    void SetUp() override
    {
        ScriptObjectTest::SetUp();
        RoomPlayer self;
        std::strcpy(self.base.nickname, "老张");
        self.base.avatar = 12;
        self.value.coin1 = 100;
        self.value.coin2 = 200;
        self.value.coin3 = 300;
        self.value.bankcoin3 = 4000;
        // The first experience value of level 2, as the level test shows with 50 and 51.
        self.value.experience = 51;
        self.areaid = 7;
        self.numberid = 90001;
        std::strcpy(self.pwddigest, "0123456789ABCDEF0123456789ABCDEF");
        g_localPlayer.SetSelf(self);
        CBankApp::GetInstance()->SetSink(&m_bank);
        CSpeakerApp::GetInstance()->SetSink(&m_speaker);
        CLotteryApp::GetInstance()->SetSink(&m_lottery);
    }
    void TearDown() override
    {
        // The sinks are members of this fixture, so the pointers must be gone before it is
        // destroyed.
        CBankApp::GetInstance()->SetSink(nullptr);
        CSpeakerApp::GetInstance()->SetSink(nullptr);
        CLotteryApp::GetInstance()->SetSink(nullptr);
        g_localPlayer.SetSelf(RoomPlayer());
        ScriptObjectTest::TearDown();
    }
    // Changes just these two fields under UpdateSelf and leaves the rest of the signed-in player
    // as SetUp made it.
    void SetIdentity(int32_t identity, int32_t leftDays)
    {
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
            self.base.identity = identity;
            self.base.memberleftdays = leftDays;
        });
    }

    RecordingBankSink m_bank;
    RecordingSpeakerSink m_speaker;
    RecordingLotterySink m_lottery;
};

TEST_F(PlayerObjectsTest, MeReadsTheSignedInPlayer)
{
    // Only number 555 gets a relation; 556 is asked about as well and must give 0.
    g_localPlayer.SetRelation(7, 555, 2);
    ASSERT_EQ(Run("local me = GetObject('Quarn.Me')\n"
                  "_G.nick = me:GetNickName()\n"
                  "_G.values = table.concat({me:GetCoin1(), me:GetCoin2(), me:GetCoin3(), me:GetBankCoin3(),\n"
                  "  me:GetGameLogoID(), me:GetLevel(), me:GetAreaid(), me:GetNumberid(),\n"
                  "  me:GetRelation(7, 555), me:GetRelation(7, 556)}, ',')\n"
                  "_G.me, _G.swapped = me:IsMe(7, 90001), me:IsMe(90001, 7)\n"),
              0);
    EXPECT_EQ(Text("nick"), U8(u8"老张"));
    // One joined text checks the getters in order: the coins, the bank, the picture 12, level 2
    // for 51 points of experience, the area and number, then the two relations.
    EXPECT_EQ(Text("values"), "100,200,300,4000,12,2,7,90001,2,0");
    EXPECT_TRUE(Boolean("me"));
    // The area comes first and the number second, so the same two values the other way round are
    // somebody else.
    EXPECT_FALSE(Boolean("swapped"));
}

TEST_F(PlayerObjectsTest, IdentityIsMinusOneForALapsedMembership)
{
    struct Case {
        int32_t identity, leftDays, expected;
    };
    // Negative days turn identities 2 and 4 into -1, while zero days still counts as valid.
    // Identities 0 and 1 are returned as they are, even with -9 or -5 days.
    for (const Case& c : {Case{2, -3, -1}, Case{2, 0, 2}, Case{1, -5, 1}, Case{4, -1, -1}, Case{0, -9, 0}}) {
        SetIdentity(c.identity, c.leftDays);
        ASSERT_EQ(Run("_G.identity = GetObject('Quarn.Me'):GetIdentityID()"), 0);
        EXPECT_EQ(Number("identity"), c.expected) << c.identity << " / " << c.leftDays;
    }
}

TEST_F(PlayerObjectsTest, LevelFollowsExperience)
{
    // The two sides of one step: 50 points are still level 1 and 51 are level 2.
    for (auto [experience, level] : {std::pair{50, 1}, std::pair{51, 2}}) {
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) { self.value.experience = experience; });
        ASSERT_EQ(Run("_G.level = GetObject('Quarn.Me'):GetLevel()"), 0);
        EXPECT_EQ(Number("level"), level) << experience;
    }
}

TEST_F(PlayerObjectsTest, DrawMoneySendsTheWithdrawalWithBothDigests)
{
    ASSERT_EQ(Run(u8"GetObject('Quarn.Bank'):DrawMoney(2500, '银行密码')"), 0);
    ASSERT_EQ(m_bank.requests.size(), 1u);
    const LobbyRequest25090& request = m_bank.requests[0];
    EXPECT_EQ(request.numberid, 90001);
    EXPECT_EQ(request.areaid, 7);
    EXPECT_EQ(std::string(request.pwddigest), "0123456789ABCDEF0123456789ABCDEF");
    // Direction and coin kind are set by the bank object; the script passes only the amount and
    // the bank password.
    EXPECT_EQ(request.direction, 1);
    EXPECT_EQ(request.coinkind, 3);
    // The password itself is not expected in the record, only its digest, next to the login digest
    // above.
    EXPECT_EQ(std::string(request.bankdigest), PasswordDigestString("银行密码"));
    EXPECT_EQ(request.amount, 2500);

    CBankApp::GetInstance()->SetSink(nullptr);
    // Without a sink the call is dropped quietly: the script runs to its end and the count stays
    // at one.
    ASSERT_EQ(Run("GetObject('Quarn.Bank'):DrawMoney(1, 'x')"), 0);
    EXPECT_EQ(m_bank.requests.size(), 1u);
}

TEST_F(PlayerObjectsTest, SendSpeakerSetsChannelAndColourByKindAndCutsTheTextAt400Bytes)
{
    struct Case {
        int kind;
        int32_t channel, colour;
    };
    // Kinds 1 and 2 differ in channel but share the colour. Any other kind tried here, 3 and 0, is
    // still sent, with both fields zero.
    for (const Case& c : {Case{1, 8, 0xE69101}, Case{2, 16, 0xE69101}, Case{3, 0, 0}, Case{0, 0, 0}}) {
        // Emptied in each round, so that records[0] is the record of this kind.
        m_speaker.records.clear();
        ASSERT_EQ(
            Run(U8(u8"GetObject('Quarn.Speaker'):SendSpeaker(301, ") + std::to_string(c.kind) + U8(u8", '大家好')")),
            0);
        ASSERT_EQ(m_speaker.records.size(), 1u);
        const ChatRecord& record = m_speaker.records[0];
        EXPECT_EQ(record.matchid, 301);
        EXPECT_EQ(record.channel, c.channel) << c.kind;
        EXPECT_EQ(record.value, c.colour) << c.kind;
        EXPECT_EQ(std::string(record.context), "大家好");
        EXPECT_EQ(record.numberid, 90001);
        EXPECT_EQ(record.areaid, 7);
        EXPECT_EQ(m_speaker.values[0], 0);
    }
    m_speaker.records.clear();
    // 499 times "a" and one "b" make 500 bytes; the first 400 remain, so the "b" is gone.
    ASSERT_EQ(Run("GetObject('Quarn.Speaker'):SendSpeaker(301, 1, string.rep('a', 499) .. 'b')"), 0);
    ASSERT_EQ(m_speaker.records.size(), 1u);
    EXPECT_EQ(std::string(m_speaker.records[0].context), std::string(400, 'a'));
    // The cut keeps whole characters: "a" and 200 two-byte ones are 401 bytes.
    m_speaker.records.clear();
    ASSERT_EQ(Run(U8(u8"GetObject('Quarn.Speaker'):SendSpeaker(301, 1, 'a' .. string.rep('中', 200))")), 0);
    ASSERT_EQ(m_speaker.records.size(), 1u);
    // "a" and 199 characters make 1 + 199 * 2 = 399 bytes. The 200th would need bytes 400 and 401,
    // so it is dropped whole and the text ends one byte short of the limit.
    std::string expected = "a";
    for (int i = 0; i < 199; ++i)
        expected += "中";
    EXPECT_EQ(std::string(m_speaker.records[0].context), expected);
}

TEST_F(PlayerObjectsTest, LotteryAsksTheRoomOfTheMatch)
{
    ASSERT_EQ(Run("local lottery = GetObject('Quarn.Lottery')\n"
                  "lottery:GetLotteryInfo(41)\nlottery:ExitRoom(42)\n"),
              0);
    EXPECT_EQ(m_lottery.calls, (std::vector<std::string>{"GetLotteryInfo 41", "ExitRoom 42"}));
    // With the sink removed the third call must leave the list at the two earlier entries.
    CLotteryApp::GetInstance()->SetSink(nullptr);
    ASSERT_EQ(Run("GetObject('Quarn.Lottery'):ExitRoom(43)"), 0);
    EXPECT_EQ(m_lottery.calls.size(), 2u);
}

// Outcomes reach a window as LobbyMessage::kDownloadResult, whose handler fires "DownLoadCallBack" as the main
// window's does.
class DownloaderObjectTest : public ScriptObjectTest {
protected:
    class Poster : public IDownloadResultPoster {
    public:
        // Keeps the bare handle and does not own the window, so the fixture removes the poster
        // before it destroys the window.
        explicit Poster(HWND hwnd) : m_hwnd(hwnd) {}
        // Posting only queues the message and returns, so the Lua listeners run on the window's
        // thread when the test pumps. The code travels in wParam and is cast back to int32_t by
        // the handler, which keeps a negative one intact: -1 arrives as -1.
        void PostDownloadResult(int32_t code) override
        {
            ::PostMessage(m_hwnd, LobbyMessage::kDownloadResult, static_cast<WPARAM>(code), 0);
        }

    private:
        HWND m_hwnd;
    };

    void SetUp() override
    {
        ScriptObjectTest::SetUp();
        CUrlDownLoader().Init("");
        ASSERT_TRUE(m_window.Create(nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        // An empty optional means the handler has no answer for that message; only the download
        // result is turned into a Lua event.
        m_window.handler = [](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message != LobbyMessage::kDownloadResult)
                return std::nullopt;
            CLuaListener::GetInstance()->FireNumber("DownLoadCallBack", static_cast<int32_t>(wParam));
            return 0;
        };
        // Needs the window to exist already, because the poster takes its handle at this point.
        CUrlDownLoader::SetResultPoster(std::make_shared<Poster>(m_window.GetSafeHwnd()));
        m_server.AddFile("/a.txt", "alpha");
        // The listeners insert into this table, so it must exist before the first outcome arrives.
        ASSERT_EQ(Run("_G.codes = {}"), 0);
    }
    void TearDown() override
    {
        // Taken out first, so that later outcomes are not posted to the handle of a destroyed
        // window.
        CUrlDownLoader::SetResultPoster(nullptr);
        m_window.DestroyWindow();
        ScriptObjectTest::TearDown();
    }
    // Joins the codes heard so far with commas: "" when none has come, "0" after one success,
    // "0,0" after two.
    std::string Codes()
    {
        luaL_dostring(m_state, "_G.joined = table.concat(_G.codes, ',')");
        return Text("joined");
    }
    // Gives a bare call expression, so a test can use it as a statement or assign its results. The
    // arguments follow the target path directly and therefore start with a comma.
    std::string Call(const std::string& arguments)
    {
        return "GetObject('Quarn.Downloader'):DownloadFile('" + m_server.Url("/a.txt") + "', '" + m_folder.Path() +
            "a.txt'" + arguments + ")";
    }

    CRecorderWnd m_window;
    HttpTestServer m_server;
};

TEST_F(DownloaderObjectTest, ANamedDownLoadCallBackHearsTheOutcome)
{
    ASSERT_EQ(
        Run("_G.cookie, _G.ok = " + Call(", 2, 'DownLoadCallBack', function(code) table.insert(_G.codes, code) end")),
        0);
    EXPECT_EQ(Number("cookie"), 0);
    EXPECT_TRUE(Boolean("ok"));
    // The call has already returned by now; the code arrives only through the pumped messages, and
    // 0 stands for success.
    ASSERT_TRUE(PumpUntil([&] { return Codes() == "0"; }));
    EXPECT_EQ(m_folder.ReadFile("a.txt"), "alpha");
    EXPECT_EQ(m_server.RequestCount("/a.txt"), 1) << "the first attempt succeeded";
}

TEST_F(DownloaderObjectTest, AnotherEventNameIsAttachedButNeverCalled)
{
    // The window's handler fires "DownLoadCallBack" whatever name the script gave, so this
    // listener is registered but stays silent.
    ASSERT_EQ(Run("_G.cookie, _G.ok = " + Call(", 2, 'MyEvent', function(code) table.insert(_G.codes, code) end")), 0);
    EXPECT_TRUE(Boolean("ok"));
    EXPECT_TRUE(CLuaListener::GetInstance()->HasListener("MyEvent"));
    // With no code to wait for, the finished file shows that the download is done.
    ASSERT_TRUE(PumpUntil([&] { return m_folder.ReadFile("a.txt") == "alpha"; }));
    // The outcome may be posted after the file is complete, so this gives it time to arrive before
    // the codes are checked.
    PumpFor(300);
    EXPECT_EQ(Codes(), "");
}

TEST_F(DownloaderObjectTest, WithoutAFifthArgumentNothingIsDownloadedAndWithNilItIs)
{
    // The downloader is shared between tests and its count keeps growing, so the tests compare
    // with the count at their start.
    const size_t started = CScriptDownloader::GetInstance()->Downloads().Count();
    ASSERT_EQ(Run("_G.cookie, _G.ok = " + Call(", 2")), 0);
    EXPECT_EQ(Number("cookie"), -1);
    EXPECT_FALSE(Boolean("ok"));
    // A fifth argument that is neither a function nor nil is refused like a missing one, with -1
    // and false.
    ASSERT_EQ(Run("_G.c2, _G.ok2 = " + Call(", 2, 'DownLoadCallBack', 'not a function'")), 0);
    EXPECT_EQ(Number("c2"), -1);
    EXPECT_FALSE(Boolean("ok2"));
    EXPECT_EQ(CScriptDownloader::GetInstance()->Downloads().Count(), started);

    // With nil the call attaches no listener, so the script attaches its own beforehand.
    // select('#') counts the results: this form returns none at all, where the others return a
    // cookie and a flag.
    ASSERT_EQ(Run("GetObject('Quarn.LuaListener'):AttachListener('DownLoadCallBack',\n"
                  "  function(code) table.insert(_G.codes, code) end)\n"
                  "_G.n = select('#', " +
                  Call(", 1, nil") + ")\n"),
              0);
    EXPECT_EQ(Number("n"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Codes() == "0"; }));
    // A single request for the three calls: the two refused ones never reached the server.
    EXPECT_EQ(m_server.RequestCount("/a.txt"), 1);
}

// Each attempt posts an outcome the scripts hear on the UI thread: more attempts than the calling
// script's budget pays for are refused and no download starts (a script asking for int32's end
// of failing attempts kept the UI thread busy for hours).
TEST_F(DownloaderObjectTest, MoreAttemptsThanTheBudgetPaysForStartNothing)
{
    const size_t started = CScriptDownloader::GetInstance()->Downloads().Count();
    // Here the script itself fails, unlike a refused argument, which gives -1 and lets it go on.
    EXPECT_NE(Run(Call(", 2147483647, nil")), 0);
    EXPECT_EQ(CScriptDownloader::GetInstance()->Downloads().Count(), started);
    // The counterpart: three attempts fit the budget, so the same call starts exactly one
    // download.
    ASSERT_EQ(Run(Call(", 3, nil")), 0);
    EXPECT_EQ(CScriptDownloader::GetInstance()->Downloads().Count(), started + 1);
}

TEST_F(DownloaderObjectTest, ATargetOutsideTheProgramFolderIsRefused)
{
    const std::string outside = OutsideFolder();
    const std::string target = outside + "planted.txt";
    // Tries both ways out of the folder, an absolute path and a relative one that climbs up.
    // Nothing is wrong with the calls as such, so the script runs and the refusals arrive as
    // codes.
    ASSERT_EQ(Run("GetObject('Quarn.LuaListener'):AttachListener('DownLoadCallBack',\n"
                  "  function(code) table.insert(_G.codes, code) end)\n"
                  "GetObject('Quarn.Downloader'):DownloadFile('" +
                  m_server.Url("/a.txt") + "', '" + target +
                  "', 1, nil)\n"
                  "GetObject('Quarn.Downloader'):DownloadFile('" +
                  m_server.Url("/a.txt") + "', '../planted.txt', 1, nil)"),
              0);
    // Two one-digit codes and the comma between them make three characters.
    ASSERT_TRUE(PumpUntil([&] { return Codes().size() >= 3; }));
    // No "0" anywhere in the joined text means that neither download reported success.
    EXPECT_EQ(Codes().find('0'), std::string::npos) << Codes();
    EXPECT_FALSE(std::filesystem::exists(target));
    std::filesystem::remove_all(outside);
    // The target is checked before the transfer, so the server has not been asked.
    EXPECT_EQ(m_server.RequestCount("/a.txt"), 0);
}

// A path longer than the task holds whose first 259 bytes name a file outside the program folder,
// though the whole path comes back inside it: refused, not cut.
TEST_F(DownloaderObjectTest, ATargetTooLongForTheTaskIsRefusedNotCut)
{
    const std::string outside = OutsideFolder();
    std::string head = outside + "planted.txt";
    // Fills the path up to 259 characters with parts that do not change the folder it names: an
    // extra "/" when the gap is odd, then "./" pairs. With a 25-character folder and the 11 of
    // "planted.txt" the gap is 223, so one "/" and 111 pairs. The subtraction is unsigned, so the
    // plain path must not be longer than 259.
    const size_t pad = 259 - head.size();
    head = outside + std::string(pad % 2, '/');
    for (size_t i = 0; i < pad / 2; ++i)
        head += "./";
    head += "planted.txt";
    ASSERT_EQ(head.size(), 259u);
    std::string back;
    // One step up for each slash of the unpadded path: "/tmp/x/planted.txt" has three, and
    // "../../../" leads from planted.txt, taken as a folder, back to the root.
    for (char c : outside + "planted.txt")
        back += c == '/' ? "../" : "";
    // From the root the path goes down into the program folder, whose leading slash is dropped
    // because one is already there.
    const std::string path = head + "/" + back + m_folder.Path().substr(1) + "a.txt";
    ASSERT_EQ(Run("GetObject('Quarn.LuaListener'):AttachListener('DownLoadCallBack',\n"
                  "  function(code) table.insert(_G.codes, code) end)\n"
                  "GetObject('Quarn.Downloader'):DownloadFile('" +
                  m_server.Url("/a.txt") + "', '" + path + "', 1, nil)"),
              0);
    ASSERT_TRUE(PumpUntil([&] { return !Codes().empty(); }));
    EXPECT_NE(Codes(), "0");
    // Neither file may exist: a path cut at 259 bytes would create this one, and the full path
    // would create the one in the program folder.
    EXPECT_FALSE(std::filesystem::exists(outside + "planted.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() + "a.txt"));
    std::filesystem::remove_all(outside);
    EXPECT_EQ(m_server.RequestCount("/a.txt"), 0);
}

TEST_F(DownloaderObjectTest, ManyDownloadsShareABoundedPool)
{
    CScriptDownloads& downloads = CScriptDownloader::GetInstance()->Downloads();
    const size_t started = downloads.Count();
    // Zero attempts keep the 20000 calls off the network, yet each still counts as a download,
    // which is enough to load the pool.
    ASSERT_EQ(Run("for i = 1, 20000 do " + Call(", 0, nil") + " end"), 0);
    EXPECT_EQ(downloads.Count(), started + 20000);
    // The number of workers is bounded by kWorkers and does not grow with the number of downloads.
    EXPECT_LE(downloads.WorkerCount(), CScriptDownloads::kWorkers);
    EXPECT_GE(downloads.WorkerCount(), 1u);
}

TEST_F(DownloaderObjectTest, NoAttemptsDownloadNothingAndReportNothing)
{
    // An attempt count that is not a number, 'many', behaves like 0: no script error, no request
    // and no code.
    ASSERT_EQ(Run("GetObject('Quarn.LuaListener'):AttachListener('DownLoadCallBack',\n"
                  "  function(code) table.insert(_G.codes, code) end)\n" +
                  Call(", 0, nil") + "\n" + Call(", 'many', nil")),
              0);
    // There is no event to wait for, so the test pumps for a fixed time and then checks that
    // nothing has come.
    PumpFor(500);
    EXPECT_EQ(Codes(), "");
    EXPECT_EQ(m_server.RequestCount("/a.txt"), 0);
}

}  // namespace
