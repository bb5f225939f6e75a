// "Quarn.Login": login requests, the authentication server, updates, dialogs, configuration, downloads and archives.
#include "ScriptObjectFixture.h"

#include "lobby/script/objects/LoginApp.h"

#include "common/update/LobbyUpdateCheck.h"

#include "foundation/util/FileUtil.h"
#include "foundation/util/MacAddress.h"
#include "foundation/config/PasswordDigest.h"
#include "foundation/util/UrlDownLoader.h"
#include "tools/testkit/HttpTestServer.h"
#include "tools/testkit/LogLines.h"
#include "tools/testkit/ZipFixture.h"

#include <memory>

namespace {

// CLoginApp is one shared object, so each test plugs its own recorders into it and pulls them out
// again. Scripts call the object through Run, and the tests then look at what the recorders took
// down and at the Lua globals the script set.
class LoginObjectTest : public ScriptObjectTest {
protected:
    void SetUp() override
    {
        ScriptObjectTest::SetUp();
        // The table has upd1 but neither upd2 nor upd3, and a text as well as a number at the top
        // level. The update-server, GetS and GetI tests rely on exactly this.
        WriteStringTable("config = { areaid = 7, login = { postserver = \"auth.example:9100\" },\n"
                         "  title = \"游戏大厅\", upd1 = \"http://u1.example/\" }\n");
        CLoginApp* login = CLoginApp::GetInstance();
        login->SetLoginSink(&m_sink);
        login->SetLiveUpdate(&m_live);
        // With no factory, no account dialog can be made; a test that needs one sets its own.
        login->SetDialogFactory(nullptr);
    }
    // The recorders are members of the fixture and die with it, while CLoginApp lives on. Its
    // pointers are cleared first, so the next test does not start with dangling ones.
    void TearDown() override
    {
        CLoginApp* login = CLoginApp::GetInstance();
        login->SetLoginSink(nullptr);
        login->SetLiveUpdate(nullptr);
        login->SetDialogFactory(nullptr);
        ScriptObjectTest::TearDown();
    }
    // The string field of a record as a text up to its first zero.
    template <size_t N> static std::string Field(const char (&field)[N])
    {
        // The length is bounded by the array, because a field filled to its last byte has no zero
        // to stop at.
        return std::string(field, strnlen(field, N));
    }

    RecordingLoginSink m_sink;
    RecordingLiveUpdate m_live;
};

TEST_F(LoginObjectTest, LoginCutsTheAccountAt20BytesAndSendsTheDigestAreaKindAndMac)
{
    ASSERT_EQ(Run("GetObject('Quarn.Login'):Login('abcdefghijklmnopqrstuvwxy', 'secret', 'from script')"), 0);
    ASSERT_EQ(m_sink.requests.size(), 1u);
    const LoginRequest& request = m_sink.requests[0];
    // Twenty-five letters go in and 'a' to 't' remain. All 24 bytes are compared raw, not through
    // Field, so that the zeros after the cut are checked too.
    EXPECT_EQ(std::string(request.account, 24), std::string("abcdefghijklmnopqrst\0\0\0\0", 24));
    EXPECT_EQ(Field(request.pwddigest), PasswordDigestString("secret"));
    EXPECT_EQ(request.areaid, 7);
    EXPECT_EQ(request.value2, 0);
    EXPECT_EQ(request.kind, 1);
    EXPECT_EQ(Field(request.mac), GetMacAddress().substr(0, 17));
    // The tail is compared as bytes, zeros included, since a text comparison would stop at the
    // first one.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.tail), 11), std::string(11, '\0'));
    EXPECT_EQ(m_sink.texts[0], "from script");
}

TEST_F(LoginObjectTest, TextsArriveAsUtf8AndAreSentAsGbk)
{
    // The u8 literal hands the script UTF-8, while the plain literals in the checks below are in
    // the compiler's execution character set. They match the converted fields only if that set is
    // GBK.
    ASSERT_EQ(Run(u8"GetObject('Quarn.Login'):Login('玩家', '密码', '')"), 0);
    ASSERT_EQ(m_sink.requests.size(), 1u);
    EXPECT_EQ(Field(m_sink.requests[0].account), "玩家");
    EXPECT_EQ(Field(m_sink.requests[0].pwddigest), PasswordDigestString("密码"));
}

TEST_F(LoginObjectTest, TheSavedDigestOfAPasswordIsTheOneLoginSends)
{
    // Login digests the password itself, while MD5Login is given the digest that the user record
    // made from the same password. Equal fields in the two requests show that a stored digest can
    // stand in for the password.
    ASSERT_EQ(Run(u8"local L, R = GetObject('Quarn.Login'), GetObject('Quarn.UserRecord')\n"
                  u8"_G.digest = R:ChangePwdToMD5('密码1')\n"
                  u8"L:Login('a', '密码1', '')\nL:MD5Login('a', _G.digest, '')\n"),
              0);
    EXPECT_EQ(Text("digest"), PasswordDigestString("密码1"));
    ASSERT_EQ(m_sink.requests.size(), 2u);
    EXPECT_EQ(Field(m_sink.requests[0].pwddigest), Field(m_sink.requests[1].pwddigest));
}

TEST_F(LoginObjectTest, Md5LoginKeepsTheFirst32CharactersOfTheDigestAndLogsFirst)
{
    LogLines lines;
    LogInit("lobby", 1, LOG_DEBUG, &lines);
    // Forty characters: 32 that must be sent and eight X that must be dropped.
    const std::string digest = "0123456789abcdef0123456789abcdefXXXXXXXX";
    ASSERT_EQ(Run("GetObject('Quarn.Login'):MD5Login('me', '" + digest + "', 't')"), 0);
    EXPECT_TRUE(lines.Contains("[DEBUG] CLoginApp::MD5Login"));
    // The log writes into a local object, so it is closed before that object goes out of scope.
    LogClose();
    ASSERT_EQ(m_sink.requests.size(), 1u);
    EXPECT_EQ(Field(m_sink.requests[0].pwddigest), digest.substr(0, 32));
    EXPECT_EQ(Field(m_sink.requests[0].account), "me");
}

TEST_F(LoginObjectTest, WithoutTheLoginInterfaceNothingIsSentAndTheAddressIsStillReturned)
{
    CLoginApp::GetInstance()->SetLoginSink(nullptr);
    // All three calls must succeed without a sink. The address comes from the configuration and
    // not from the sink, which is why it is still returned.
    ASSERT_EQ(Run("local L = GetObject('Quarn.Login')\n"
                  "L:Login('a', 'b', '')\nL:MD5Login('a', 'b', '')\n"
                  "_G.address = L:ConnectAuthServer()\n"),
              0);
    EXPECT_TRUE(m_sink.requests.empty());
    EXPECT_EQ(Text("address"), "auth.example:9100");
}

TEST_F(LoginObjectTest, ConnectAuthServerHandsTheConfiguredAddressOnWithFlag1)
{
    ASSERT_EQ(Run("_G.address = GetObject('Quarn.Login'):ConnectAuthServer()"), 0);
    EXPECT_EQ(Text("address"), "auth.example:9100");
    // The recorder writes each connection as address|flag.
    ASSERT_EQ(m_sink.connects, std::vector<std::string>{"auth.example:9100|1"});

    // With the login entry gone, the address is empty, yet the connection is still passed on with
    // its flag and is recorded as "|1".
    WriteStringTable("config = { areaid = 7 }\n");
    ASSERT_EQ(Run("_G.address = GetObject('Quarn.Login'):ConnectAuthServer()"), 0);
    EXPECT_EQ(Text("address"), "");
    EXPECT_EQ(m_sink.connects.back(), "|1");
}

TEST_F(LoginObjectTest, AddUpdateServerAddsTheKeysThatExistOrOneEmptyAddress)
{
    struct Case {
        const char* call;
        std::vector<std::string> expected;
    };
    // A number is appended to the given key. With a count of 3, upd1 is found and the keys missing
    // after it add nothing, so there is one call. If no key is found, or the count is zero or
    // negative, a single empty address is added instead.
    const Case cases[] = {
        {"'config.upd', 3", {"AddUpdateServer http://u1.example/|1|0"}},
        {"'config.none', 3", {"AddUpdateServer |1|0"}},
        {"'config.upd', 0", {"AddUpdateServer |1|0"}},
        {"'config.upd', -2", {"AddUpdateServer |1|0"}},
    };
    for (const Case& c : cases) {
        // The recorder only appends, so it is emptied before each case to compare that case's
        // calls alone.
        m_live.calls.clear();
        ASSERT_EQ(Run(std::string("GetObject('Quarn.Login'):AddUpdateServer(") + c.call + ")"), 0);
        EXPECT_EQ(m_live.calls, c.expected) << c.call;
    }
    // A count past what the script's budget pays for is refused before any key is looked up (the
    // largest ran for five minutes on the UI thread).
    for (const char* count : {"3000000", "2147483647"}) {
        m_live.calls.clear();
        // A result other than 0 means that the script itself fails; it does not go on with an
        // empty address, as it does for a count of 0.
        EXPECT_NE(Run(std::string("GetObject('Quarn.Login'):AddUpdateServer('config.upd', ") + count + ")"), 0);
        EXPECT_TRUE(m_live.calls.empty()) << count;
    }
    // Without a controller the call is still valid for the script and simply adds nothing.
    CLoginApp::GetInstance()->SetLiveUpdate(nullptr);
    m_live.calls.clear();
    ASSERT_EQ(Run("GetObject('Quarn.Login'):AddUpdateServer('config.upd', 3)"), 0);
    EXPECT_TRUE(m_live.calls.empty());
}

TEST_F(LoginObjectTest, CheckNeedUpdateComparesThePublishedAndTheInstalledVersion)
{
    struct Case {
        const char* ini;  // null: no file
        const char* installed;
        bool controller;
        int expected;
    };
    const Case cases[] = {
        {"[lobby]\nversion=2.0.0.5\n", "2.0.0.5", true, 0},
        {"[lobby]\nversion=2.0.0.5\n", "2.0.0.6", true, 1},
        {"[lobby]\nversion=2.0.0.5\n", "", true, 1},
        {"[lobby]\nversion=2.0.0.5\n", "2.0.0.5", false, 1},
        {"[other]\nversion=1\n", "", true, 0},
        {nullptr, "", true, 0},
        // What holds no version offers no update: handed to the updater, it would fail at every start.
        {nullptr, "2.0.0.5", true, 0},
        {"[lobby]\nversion=\n", "2.0.0.5", true, 0},
        {"<html><head><title>Portal</title></head><body>[lobby]\nversion=sign in first</body></html>\n", "2.0.0.5",
         true, 0},
        {"[lobby]\nversion=2.0..5\n", "2.0.0.5", false, 0},
    };
    for (const Case& c : cases) {
        const std::string path = m_folder.Path() + "lobbyversion.ini";
        // The file of the previous case is removed, so that a case with a null ini really runs
        // without one.
        std::remove(path.c_str());
        if (c.ini)
            m_folder.WriteFile("lobbyversion.ini", c.ini);
        m_live.installedVersion = c.installed;
        CLoginApp::GetInstance()->SetLiveUpdate(c.controller ? &m_live : nullptr);
        ASSERT_EQ(Run("_G.need = GetObject('Quarn.Login'):CheckNeedUpdate()"), 0);
        EXPECT_EQ(Number("need"), c.expected) << (c.ini ? c.ini : "(none)") << " / " << c.installed;
    }
}

// A lobby handed to the updater for a published version is not handed over for it again while the
// same lobby is installed, however the update ended (a list bringing another version, a package
// that does not install): at every start it would end the same. Another published version, or
// another lobby installed, is asked for.
TEST_F(LoginObjectTest, TheLobbyAsInstalledIsNotHandedOverTwiceForOneVersion)
{
    CLoginApp::GetInstance()->SetLiveUpdate(&m_live);
    m_live.installedVersion = "1.0.0.2";
    m_live.installedChecksum = "c2";
    m_folder.WriteFile("lobbyversion.ini", "[lobby]\nversion=1.0.0.3\n");
    struct Case {
        const char* what;
        LobbyHandOver last;  // asked empty: no record
        int expected;
    } const cases[] = {
        {"no hand-over yet", {}, 1},
        {"handed over, the list brought 1.0.0.2", {"1.0.0.3", "1.0.0.2", "c2", "已安装大厅 1.0.0.2"}, 0},
        {"handed over, nothing installed", {"1.0.0.3", "1.0.0.2", "c2", "安装文件出错!(x)"}, 0},
        {"handed over before the outcome was known", {"1.0.0.3", "1.0.0.2", "c2", ""}, 0},
        {"another lobby installed since", {"1.0.0.3", "1.0.0.2", "c1", ""}, 1},
        {"another version installed since", {"1.0.0.3", "1.0.0.1", "c2", ""}, 1},
        {"another version asked for then", {"1.0.0.4", "1.0.0.2", "c2", ""}, 1},
    };
    for (const Case& c : cases) {
        // A record left by the previous case would decide this one, so it goes first; the case
        // without a hand-over then runs with no record at all.
        std::remove((m_folder.Path() + "config/lobbyupdate.ini").c_str());
        if (!c.last.asked.empty()) {
            ASSERT_TRUE(RecordLobbyHandOver(m_folder.Path(), c.last)) << c.what;
        }
        // As often as the lobby starts: the record is not used up.
        for (int start = 0; start < 2; ++start) {
            ASSERT_EQ(Run("_G.need = GetObject('Quarn.Login'):CheckNeedUpdate()"), 0);
            EXPECT_EQ(Number("need"), c.expected) << c.what << ", start " << start;
        }
    }
}

TEST_F(LoginObjectTest, DoUpdateAsksTheControllerForTheLobbyAndReturnsNothing)
{
    m_folder.WriteFile("lobbyversion.ini", "[lobby]\nversion=3.1\n");
    ASSERT_EQ(Run("_G.result = GetObject('Quarn.Login'):DoUpdate('note', 'extra')"), 0);
    EXPECT_TRUE(IsNil("result"));
    // The order counts: the installed version is asked for before the update is started. The
    // version comes from the ini file and 'note' from the script, while the second argument,
    // 'extra', appears nowhere in the call.
    const std::vector<std::string> expected = {
        "GetInstalledVersion Lobby",
        "UpdateLobby 0|3.1|" + GetModuleFolder(nullptr) + "|note|Update\\Lobby\\|3|0",
    };
    EXPECT_EQ(m_live.calls, expected);

    m_live.calls.clear();
    m_folder.WriteFile("lobbyversion.ini", "<html>\n");
    ASSERT_EQ(Run("GetObject('Quarn.Login'):DoUpdate('note')"), 0);
    // The controller is not even asked for the installed version, so the list is empty and not
    // just short of the update call.
    EXPECT_EQ(m_live.calls, std::vector<std::string>{}) << "a file without a version asks for no update";

    CLoginApp::GetInstance()->SetLiveUpdate(nullptr);
    m_live.calls.clear();
    ASSERT_EQ(Run("GetObject('Quarn.Login'):DoUpdate('note')"), 0);
    EXPECT_TRUE(m_live.calls.empty());
}

TEST_F(LoginObjectTest, GetSConvertsTheConfiguredTextAndGetIReadsANumber)
{
    // A missing key gives an empty text, and a text read as a number gives 0, so neither raises an
    // error in the script.
    ASSERT_EQ(Run("local L = GetObject('Quarn.Login')\n"
                  "_G.title = L:GetS('config.title')\n_G.missing = L:GetS('config.nothing')\n"
                  "_G.area = L:GetI('config.areaid')\n_G.none = L:GetI('config.title')\n"),
              0);
    EXPECT_EQ(Text("title"), U8(u8"游戏大厅"));
    EXPECT_EQ(Text("missing"), "");
    EXPECT_EQ(Number("area"), 7);
    EXPECT_EQ(Number("none"), 0);
}

TEST_F(LoginObjectTest, CloseSetsTheFlagAndPostsCloseToTheMainWindow)
{
    CRecorderWnd main;
    ASSERT_TRUE(main.Create(nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    AfxSetMainWnd(&main);
    ASSERT_EQ(Run("_G.result = GetObject('Quarn.Login'):Close()"), 0);
    // The flag is set during the call itself, so it can be checked before any message is pumped.
    EXPECT_TRUE(CLoginApp::GetInstance()->IsCloseRequested());
    EXPECT_TRUE(IsNil("result"));
    // WM_CLOSE is posted and not sent, so it arrives once the message loop runs.
    EXPECT_TRUE(PumpUntil([&] { return !main.Only({WM_CLOSE}).empty(); }));
    // The window is a local object; MFC must stop pointing to it before it is destroyed.
    AfxSetMainWnd(nullptr);
    main.DestroyWindow();
}

TEST_F(LoginObjectTest, UnZipExtractsAnArchiveAndFailsForAMissingOne)
{
    const std::string zip = m_folder.Path() + "pack.zip";
    ASSERT_TRUE(WriteZipFixture(zip, {ZipFixtureEntry::File("skin/a.txt", "alpha")}));
    ASSERT_EQ(Run("local L = GetObject('Quarn.Login')\n"
                  "_G.ok = L:UnZip('" +
                  zip + "', '" + m_folder.Path() +
                  "out')\n"
                  "_G.missing = L:UnZip('" +
                  m_folder.Path() + "none.zip', '" + m_folder.Path() +
                  "out2')\n"
                  "_G.kind = type(_G.missing)\n"),
              0);
    EXPECT_TRUE(Boolean("ok"));
    EXPECT_EQ(m_folder.ReadFile("out/skin/a.txt"), "alpha");
    // In Lua both nil and false count as false, so the type is checked to show that a real boolean
    // comes back.
    EXPECT_EQ(Text("kind"), "boolean");
    EXPECT_FALSE(Boolean("missing"));

    // Neither the archive nor the folder may lie outside the program folder.
    const std::string outside = OutsideFolder();
    const std::string foreign = outside + "pack.zip";
    ASSERT_TRUE(WriteZipFixture(foreign, {ZipFixtureEntry::File("b.txt", "beta")}));
    // Three ways out are tried: a target folder outside, a relative path that climbs out, and an
    // archive from outside. In 'out/../../escape' the first '..' only undoes 'out', and the second
    // leaves the starting folder.
    ASSERT_EQ(Run("local L = GetObject('Quarn.Login')\n"
                  "_G.outFolder = L:UnZip('" +
                  zip + "', '" + outside +
                  "out')\n"
                  "_G.upFolder = L:UnZip('" +
                  zip +
                  "', 'out/../../escape')\n"
                  "_G.outArchive = L:UnZip('" +
                  foreign + "', '" + m_folder.Path() + "in')\n"),
              0);
    EXPECT_FALSE(Boolean("outFolder"));
    EXPECT_FALSE(Boolean("upFolder"));
    EXPECT_FALSE(Boolean("outArchive"));
    // A refusal has to come before anything is written, so the places where the files would have
    // landed are checked as well.
    EXPECT_FALSE(std::filesystem::exists(outside + "out/skin/a.txt"));
    EXPECT_FALSE(m_folder.Exists("in/b.txt"));
    // This folder lies outside the test's own folder, so it is removed here.
    std::filesystem::remove_all(outside);
}

// A dialog that ends as the test says and records whether the login object saw it open.
class FakeDialog : public IRecoveryDialog {
public:
    FakeDialog(intptr_t result, std::string first, std::string second)
        : m_result(result), m_first(std::move(first)), m_second(std::move(second))
    {}
    intptr_t DoModal() override
    {
        // CLoginApp must already publish this dialog while DoModal runs, so that other code can
        // reach the open dialog. The pointer is compared with this very object, not just with
        // null.
        seenOpen = CLoginApp::GetInstance()->GetRecoveryDialog() == this;
        return m_result;
    }
    HWND GetWindow() const override { return nullptr; }
    std::string GetResultText(int index) const override { return index == 0 ? m_first : m_second; }
    bool SendResultMessage(int32_t, int32_t) override { return false; }
    void OnQuestionInfo(const void*) override {}

    // Static, because the factory gives the dialog away in a unique_ptr and the test has no object
    // left to ask once the call is over.
    static inline bool seenOpen = false;

private:
    intptr_t m_result;
    std::string m_first, m_second;
};

// The registration counterpart, with fixed texts. Index 0 gives the account and any other index
// the password, in the order in which the script receives them.
class FakeRegisterDialog : public IRegisterDialog {
public:
    explicit FakeRegisterDialog(intptr_t result) : m_result(result) {}
    intptr_t DoModal() override
    {
        seenOpen = CLoginApp::GetInstance()->GetRegisterDialog() == this;
        return m_result;
    }
    HWND GetWindow() const override { return nullptr; }
    std::string GetResultText(int index) const override { return index == 0 ? "新号" : "pw"; }
    bool SendResultMessage(int32_t, int32_t) override { return false; }
    std::string GetAccountName() const override { return ""; }
    int32_t GetVerifyIndex() const override { return 0; }

    static inline bool seenOpen = false;

private:
    intptr_t m_result;
};

// Makes a new dialog for each call and gives it the result set at that moment, so a test can
// switch from IDOK to IDCANCEL between two scripts without a new factory.
class FakeDialogFactory : public IAccountDialogFactory {
public:
    std::unique_ptr<IRegisterDialog> CreateRegisterDialog(IRegisterSink* sink) override
    {
        registerSink = sink;
        return std::make_unique<FakeRegisterDialog>(result);
    }
    std::unique_ptr<IRecoveryDialog> CreateRecoveryDialog(IRecoverySink*, ILobbyRequestSink*) override
    {
        return std::make_unique<FakeDialog>(result, "账号", "newpass");
    }
    intptr_t result = IDOK;
    // Starts as a value that is neither null nor ever dereferenced. Finding null afterwards proves
    // that the factory was called and was given null, which a null start could not show.
    IRegisterSink* registerSink = reinterpret_cast<IRegisterSink*>(1);
};

TEST_F(LoginObjectTest, RegisterAndFindPasswordReturnTwoTextsOnOkAndNothingOtherwise)
{
    // select('#') counts the returned values, which tells no value at all from a returned nil.
    ASSERT_EQ(Run("_G.n = select('#', GetObject('Quarn.Login'):Register())"), 0);
    EXPECT_EQ(Number("n"), 0) << "no dialog can be made";

    FakeDialogFactory factory;
    CLoginApp::GetInstance()->SetDialogFactory(&factory);
    ASSERT_EQ(Run("local L = GetObject('Quarn.Login')\n"
                  "_G.r1, _G.r2 = L:Register()\n"
                  "_G.f1, _G.f2 = L:FindPassword()\n"),
              0);
    // The fake returns a plain literal and the script gets UTF-8, so the dialog's texts are
    // converted on their way out.
    EXPECT_EQ(Text("r1"), U8(u8"新号"));
    EXPECT_EQ(Text("r2"), "pw");
    EXPECT_EQ(Text("f1"), U8(u8"账号"));
    EXPECT_EQ(Text("f2"), "newpass");
    EXPECT_TRUE(FakeRegisterDialog::seenOpen);
    EXPECT_TRUE(FakeDialog::seenOpen);
    EXPECT_EQ(factory.registerSink, nullptr) << "no registration bridge was handed over in this test";
    // Both pointers must be cleared once the dialogs have ended, as the dialogs themselves are
    // gone by then.
    EXPECT_EQ(CLoginApp::GetInstance()->GetRegisterDialog(), nullptr);
    EXPECT_EQ(CLoginApp::GetInstance()->GetRecoveryDialog(), nullptr);

    factory.result = IDCANCEL;
    ASSERT_EQ(Run("local L = GetObject('Quarn.Login')\n"
                  "_G.n1 = select('#', L:Register())\n_G.n2 = select('#', L:FindPassword())\n"),
              0);
    EXPECT_EQ(Number("n1"), 0);
    EXPECT_EQ(Number("n2"), 0);
    EXPECT_EQ(CLoginApp::GetInstance()->GetRecoveryDialog(), nullptr);
}

// Download outcomes reach a window as WM_USER+256, whose handler fires "DownLoadCallBack" as
// the main window's does.
class LoginDownloadTest : public LoginObjectTest {
protected:
    // Posting only queues the code, so the script's callback runs later, on the window's thread
    // and while messages are pumped, not inside the downloader's call.
    class Poster : public IDownloadResultPoster {
    public:
        explicit Poster(HWND hwnd) : m_hwnd(hwnd) {}
        void PostDownloadResult(int32_t code) override
        {
            ::PostMessage(m_hwnd, CUrlDownLoader::kResultMessage, static_cast<WPARAM>(code), 0);
        }

    private:
        HWND m_hwnd;
    };

    void SetUp() override
    {
        LoginObjectTest::SetUp();
        ASSERT_TRUE(m_window.Create(nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        // The code travels in wParam and goes on to the Lua listener as a number. Other messages
        // return nullopt, which marks them as not handled here.
        m_window.handler = [](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message != CUrlDownLoader::kResultMessage)
                return std::nullopt;
            CLuaListener::GetInstance()->FireNumber("DownLoadCallBack", static_cast<int32_t>(wParam));
            return 0;
        };
        // The poster copies the window handle, so the window has to exist before this.
        CUrlDownLoader::SetResultPoster(std::make_shared<Poster>(m_window.GetSafeHwnd()));
        m_server.AddFile("/ok.txt", "payload");
        // The listener appends each code to a global table, which keeps both the number of
        // callbacks and their order for the checks.
        ASSERT_EQ(Run("_G.codes = {}\n"
                      "GetObject('Quarn.LuaListener'):AttachListener('DownLoadCallBack',\n"
                      "  function(code) table.insert(_G.codes, code) end)\n"),
                  0);
    }
    void TearDown() override
    {
        // The poster goes before the window does, so no later result is posted to a destroyed
        // handle. The base comes last, since it takes down what this fixture was built on.
        CUrlDownLoader::SetResultPoster(nullptr);
        m_window.DestroyWindow();
        LoginObjectTest::TearDown();
    }
    int CodeCount()
    {
        // The count goes through a global because Number reads results by their global name.
        luaL_dostring(m_state, "_G.count = #_G.codes");
        return static_cast<int>(Number("count"));
    }
    std::string Codes()
    {
        // Joins the codes in order of arrival, so one comparison such as "0,6" checks both values
        // and sequence.
        luaL_dostring(m_state, "_G.joined = table.concat(_G.codes, ',')");
        return Text("joined");
    }

    CRecorderWnd m_window;
    HttpTestServer m_server;
};

TEST_F(LoginDownloadTest, DownloadFileFetchesOnceAndFiresDownLoadCallBackWith0Or6)
{
    const std::string target = m_folder.Path() + "got.txt";
    ASSERT_EQ(Run("local L = GetObject('Quarn.Login')\n"
                  "_G.n = select('#', L:DownloadFile('" +
                  m_server.Url("/ok.txt") + "', '" + target + "'))\n"),
              0);
    // The call itself returns nothing; the outcome arrives through the callback alone.
    EXPECT_EQ(Number("n"), 0);
    // Pumping is what delivers the posted code, and the file is read only after it has come.
    ASSERT_TRUE(PumpUntil([&] { return CodeCount() == 1; }));
    EXPECT_EQ(Codes(), "0");
    EXPECT_EQ(m_folder.ReadFile("got.txt"), "payload");

    // The optional number asks for five attempts; one is made all the same.
    ASSERT_EQ(Run("GetObject('Quarn.Login'):DownloadFile('" + m_server.Url("/missing.txt") + "', '" + m_folder.Path() +
                  "none.txt', 5)"),
              0);
    ASSERT_TRUE(PumpUntil([&] { return CodeCount() == 2; }));
    // A second attempt would need time to show up, so messages are pumped a little longer before
    // the codes and the server's requests are counted.
    PumpFor(200);
    EXPECT_EQ(Codes(), "0,6");
    // The server was never given this path. One request, in spite of the 5 passed in, shows that
    // the number does not lead to retries.
    EXPECT_EQ(m_server.RequestCount("/missing.txt"), 1);
}

}  // namespace
