// The mall, loudspeaker and lottery scripts of the default packages: their windows, what they ask of
// the lobby's script objects, and what they show for the lobby's answers.
#include "tools/testkit/EventDeadline.h"
#include "tests/fixtures/KitTestHost.h"
#include "tools/skingen/DefaultSkin.h"

#include "platform/kit/KitWindow.h"

#include <lauxlib.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Stand-ins for the lobby's objects: every method call is written into _G.called, one a line.
const char8_t kStubs[] = u8R"(
_G.called = ""
local function Stub(object)
    return setmetatable({}, {__index = function(_, method)
        return function(self, ...)
            local line = object .. "." .. method
            for i = 1, select("#", ...) do
                line = line .. " " .. tostring((select(i, ...)))
            end
            _G.called = _G.called .. line .. "\n"
        end
    end})
end
local stubs = {["Quarn.Mall"] = Stub("Mall"), ["Quarn.Speaker"] = Stub("Speaker"), ["Quarn.Lottery"] = Stub("Lottery")}
local real = GetObject
_G.GetObject = function(name) return stubs[name] or real(name) end
)";

std::vector<CKitWindow*> KitWindows()
{
    std::vector<CKitWindow*> windows;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* window = dynamic_cast<CKitWindow*>(widget); window && window->isVisible())
            windows.push_back(window);
    return windows;
}

template <typename T> T* Find(CKitWindow* window, int index = 0)
{
    QList<T*> found = window->Content()->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
    return index < found.size() ? found[index] : nullptr;
}

QPushButton* Button(CKitWindow* window, const std::string& text)
{
    for (QPushButton* button : window->Content()->findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8(text))
            return button;
    return nullptr;
}

class PackageScriptTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(WriteDefaultSkin(m_folder.Path() + "resource/"));
        std::filesystem::create_directories(m_folder.Path() + "XAR");
        for (const char* package : {"NewLobby", "Lottery"})
            std::filesystem::copy(std::string(DIST_DIR) + "/XAR/" + package, m_folder.Path() + "XAR/" + package,
                                  std::filesystem::copy_options::recursive);
        ASSERT_EQ(RunPackage("Stubs", kStubs), 0);
    }
    void TearDown() override
    {
        for (CKitWindow* window : KitWindows())
            window->close();
        KitTest::TearDown();
    }

    // Calls a function of a package file with the arguments the pusher leaves on the stack.
    void Call(const std::string& relative, const char* function, int nargs = 0,
              const std::function<void(lua_State*)>& push = nullptr)
    {
        const std::u16string path = Wide(m_folder.Path() + "XAR/" + relative);
        XL_LRT_CHUNK_HANDLE chunk = nullptr;
        ASSERT_EQ(XLLRT_CreateChunkFromModule(u"", path, function, &chunk), 0) << function;
        const int top = lua_gettop(m_state);
        ASSERT_EQ(XLLRT_PrepareChunk(m_runtime, chunk), 0) << XLLRT_GetLastError(m_state);
        if (push)
            push(m_state);
        EXPECT_EQ(XLLRT_LuaCall(m_state, nargs, 0, path.c_str()), 0) << XLLRT_GetLastError(m_state);
        lua_settop(m_state, top);
        XLLRT_ReleaseChunk(chunk);
        EXPECT_TRUE(s_errors.empty()) << Narrow(s_errors.empty() ? u"" : s_errors[0].error);
    }

    static void Field(lua_State* state, const char* key, double value)
    {
        lua_pushnumber(state, value);
        lua_setfield(state, -2, key);
    }
    static void Field(lua_State* state, const char* key, const std::string& value)
    {
        lua_pushstring(state, value.c_str());
        lua_setfield(state, -2, key);
    }
    // One mall item as the lobby hands it over.
    static void PushItem(lua_State* state, int itemid, const std::string& name, int price)
    {
        lua_newtable(state);
        Field(state, "itemid", itemid);
        Field(state, "propareaid", 1);
        Field(state, "name", name);
        Field(state, "desc", U8(u8"说明"));
        Field(state, "price", price);
        Field(state, "pricetype", 3);
        Field(state, "discount", 100);
        Field(state, "tiptext", "");
    }

    std::string Called() { return Text("called"); }

    // Hands the mall the list of items on sale, as the lobby does when the coin server sends it.
    struct SaleItem {
        int itemid;
        std::string name;
        int price;
    };
    void AddPropInfo(const char* mall, const std::vector<SaleItem>& list)
    {
        Call(mall, "AddPropInfo", 1, [&list](lua_State* state) {
            lua_newtable(state);
            for (size_t i = 0; i < list.size(); ++i) {
                PushItem(state, list[i].itemid, list[i].name, list[i].price);
                lua_rawseti(state, -2, static_cast<int>(i + 1));
            }
        });
    }
};

const char kMall[] = "NewLobby/layout/Mall/luacode/ShowMallDlg.lua";

TEST_F(PackageScriptTest, MallListsItemsWithPricesAndBuysTheChosenOne)
{
    Call(kMall, "ShowMallDlg");
    ASSERT_EQ(KitWindows().size(), 1u);
    CKitWindow* mall = KitWindows()[0];
    EXPECT_EQ(Called(), "Mall.GetMallItem\nMall.GetMyItem\n");

    AddPropInfo(kMall, {{1001, U8(u8"小喇叭"), 100}, {1002, U8(u8"大喇叭"), 1000}});
    auto* items = Find<QListWidget>(mall, 0);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->count(), 2);
    EXPECT_TRUE(items->item(1)->text().contains(QString::fromUtf8(U8(u8"大喇叭"))));
    EXPECT_TRUE(items->item(1)->text().contains(QStringLiteral("1000")));

    // Buy without a choice or a password asks for them; with both it asks the lobby. The list
    // coming again (or a stock change) keeps the item chosen.
    Button(mall, U8(u8"购买"))->click();
    ASSERT_EQ(m_boxes.size(), 1u);
    items->setCurrentRow(1);
    AddPropInfo(kMall, {{1003, U8(u8"找人卡"), 300}, {1001, U8(u8"小喇叭"), 100}, {1002, U8(u8"大喇叭"), 1000}});
    ASSERT_EQ(items->count(), 3);
    EXPECT_EQ(items->currentRow(), 2) << "the chosen item, where the new list has it";
    Button(mall, U8(u8"购买"))->click();
    ASSERT_EQ(m_boxes.size(), 2u);
    // The password is the login password, and the mall says so: the bank has a password too.
    EXPECT_NE(m_boxes.back().text.find("请输入您的登录密码"), std::string::npos) << m_boxes.back().text;
    bool labelled = false;
    for (QLabel* label : mall->Content()->findChildren<QLabel*>())
        labelled = labelled || label->text() == QString::fromUtf8(U8(u8"登录密码："));
    EXPECT_TRUE(labelled) << "the password box's label";
    Find<QLineEdit>(mall, 0)->setText(QStringLiteral("secret"));
    Button(mall, U8(u8"购买"))->click();
    EXPECT_NE(Called().find("Mall.BuyProp 1002 1 secret\n"), std::string::npos) << Called();

    // The answer and the bag.
    Call(kMall, "ShowMessageDlg", 6, [](lua_State* state) {
        for (double value : {28208.0, 28001.0, 1002.0, 1.0, 0.0})
            lua_pushnumber(state, value);
        lua_pushstring(state, "");
    });
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_NE(m_boxes.back().text.find("欢乐豆不够"), std::string::npos);
    Call(kMall, "ShowMessageDlg", 6, [](lua_State* state) {
        for (double value : {28208.0, 105002.0, 1002.0, 1.0, 0.0})
            lua_pushnumber(state, value);
        lua_pushstring(state, "");
    });
    ASSERT_EQ(m_boxes.size(), 4u);
    EXPECT_NE(m_boxes.back().text.find("登录密码不正确"), std::string::npos) << m_boxes.back().text;
    Call(kMall, "UpdateSingleBagPropInfo", 1, [](lua_State* state) {
        lua_newtable(state);
        Field(state, "propid", 1002);
        Field(state, "propareaid", 1);
        Field(state, "amount", 3);
    });
    auto* bag = Find<QListWidget>(mall, 1);
    ASSERT_NE(bag, nullptr);
    ASSERT_EQ(bag->count(), 1);
    EXPECT_TRUE(bag->item(0)->text().contains(QString::fromUtf8(U8(u8"大喇叭"))));
    EXPECT_TRUE(bag->item(0)->text().contains(QStringLiteral("3")));
}

TEST_F(PackageScriptTest, LoudspeakerSendsTheLineForItsMatch)
{
    Call("NewLobby/layout/Speaker/Speaker.xml.lua", "ShowSpeakerDlg", 5, [](lua_State* state) {
        for (double value : {2.0, 0.0, 0.0, 1002.0, 55.0})
            lua_pushnumber(state, value);
    });
    ASSERT_EQ(KitWindows().size(), 1u);
    CKitWindow* speaker = KitWindows()[0];
    // Asked for at the lower right corner of the room's tables, it opens whole on the screen.
    Call("NewLobby/layout/Speaker/Speaker.xml.lua", "ShowSpeakerDlg", 5, [](lua_State* state) {
        for (double value : {2.0, 1000.0, 990.0, 1002.0, 55.0})
            lua_pushnumber(state, value);
    });
    ASSERT_EQ(KitWindows().size(), 1u);
    speaker = KitWindows()[0];
    EXPECT_TRUE(speaker->screen()->availableGeometry().contains(speaker->frameGeometry()));
    Button(speaker, U8(u8"发送"))->click();
    EXPECT_EQ(Called(), "") << "an empty line is not sent";
    Find<QLineEdit>(speaker, 0)->setText(QStringLiteral("hello hall"));
    Button(speaker, U8(u8"发送"))->click();
    EXPECT_EQ(Called(), "Speaker.SendSpeaker 55 2 hello hall\n");
    EXPECT_TRUE(KitWindows().empty()) << "the window closes once sent";
}

TEST_F(PackageScriptTest, LotteryDrawsAndShowsTheOutcome)
{
    const char kCallback[] = "Lottery/layout/callback/callback.lua";
    Call(kCallback, "ShowMainWnd");
    ASSERT_EQ(KitWindows().size(), 1u);
    Button(KitWindows()[0], U8(u8"抽奖"))->click();
    EXPECT_EQ(Called(), "Mall.DoLottery\n");
    Call(kCallback, "OnResult", 7, [](lua_State* state) {
        for (double value : {18093.0, 0.0, 500.0, 0.0, 0.0, 0.0, 0.0})
            lua_pushnumber(state, value);
    });
    EXPECT_TRUE(m_boxes.empty()) << "shown in the open window";
    // A lottery room's tab closed: the window goes and the room is left.
    Call(kCallback, "ShowMainWnd", 1, [](lua_State* state) { lua_pushnumber(state, 77); });
    EXPECT_TRUE(KitWindows().empty());
    EXPECT_NE(Called().find("Lottery.ExitRoom 77\n"), std::string::npos) << Called();
}

}  // namespace

namespace {

// Stand-ins for the login's objects: a saved login, a listener kept in _G.onResult, calls recorded.
const char8_t kLoginStubs[] = u8R"(
_G.called = ""
local function Record(line) _G.called = _G.called .. line .. "\n" end
local login = {
    GetI = function() return 7 end,
    ConnectAuthServer = function() Record("ConnectAuthServer") return "127.0.0.1:1" end,
    Login = function(_, a, p, t) Record("Login " .. a .. " " .. p) end,
    MD5Login = function(_, a, d, t) Record("MD5Login " .. a .. " " .. d) end,
    Close = function() Record("Close") end,
    GetS = function(_, key) return (_G.settings or {})[key] or "" end,
    AddUpdateServer = function(_, prefix, count) Record("AddUpdateServer " .. prefix .. " " .. count) end,
    DownloadFile = function(_, url, path) Record("DownloadFile " .. url .. " " .. path) end,
    CheckNeedUpdate = function() return _G.needUpdate or 0 end,
    DoUpdate = function(_, text) Record("DoUpdate " .. text) end,
}
local record = {
    Load = function() end,
    GetUserCount = function() return 1 end,
    GetUserID = function(_, i) return i == 0 and "saved" or "" end,
    GetPwdByUserID = function(_, id) return id == "saved" and "0123456789abcdef0123456789abcdef" or "" end,
    ChangePwdToMD5 = function(_, p) return "digest-of-" .. p end,
    GetNetworkType = function() return 0 end,
    SaveLoginInfo = function(_, area, id, cred)
        Record("Save " .. area .. " " .. id .. " " .. cred)
        return _G.saved, _G.why
    end,
}
local me = {GetNumberid = function() return _G.numberid or 0 end}
local listener = {AttachListener = function(_, name, fn) _G[name] = fn return 1, true end}
local stubs = {["Quarn.Login"] = login, ["Quarn.UserRecord"] = record, ["Quarn.Me"] = me,
               ["Quarn.LuaListener"] = listener}
local real = GetObject
_G.GetObject = function(name) return stubs[name] or real(name) end
)";

class LoginScriptTest : public PackageScriptTest {
protected:
    void SetUp() override
    {
        PackageScriptTest::SetUp();
        ASSERT_EQ(RunPackage("LoginStubs", kLoginStubs), 0);
    }

    // Runs the login package; the steps run one after another inside its modal window, the first
    // once the window has asked for the login server's link (a timer of 0 ms after its showing,
    // which a slow machine may reach after the first step's time).
    int RunLogin(std::vector<std::function<void(CKitWindow*)>> steps)
    {
        auto running = std::make_shared<bool>(true);  // no step outlives this run
        auto next = std::make_shared<std::function<void(size_t)>>();
        std::weak_ptr<std::function<void(size_t)>> self = next;  // no cycle: the queued calls keep it
        auto deadline = std::make_shared<EventDeadline>();
        *next = [this, steps, self, running, deadline](size_t i) {
            auto next = self.lock();
            if (!*running || !next)
                return;
            if (i == 0 && Called().find("ConnectAuthServer\n") == std::string::npos && !deadline->Passed()) {
                QTimer::singleShot(20, [next] { (*next)(0); });
                return;
            }
            std::vector<CKitWindow*> windows = KitWindows();
            if (i >= steps.size() || windows.empty()) {
                for (CKitWindow* window : windows)
                    window->close();  // whatever is left ends as a close would
                return;
            }
            steps[i](windows[0]);
            QTimer::singleShot(50, [next, i] { (*next)(i + 1); });
        };
        QTimer::singleShot(50, [next] { (*next)(0); });
        const int result = XLUE_LoadXAR(u"NewLobby");
        *running = false;
        return result;
    }

    // The login server's good answer.
    static constexpr const char* kSignedIn =
        "{pid=25010, reason=0, ext1=10001, ext2=0, ext3=0, ext4=0, ext5=0, extstr=\"\"}";

    // A saved login's steps: the button, then the good answer with the player's record in.
    std::vector<std::function<void(CKitWindow*)>> SavedSignIn()
    {
        return {[](CKitWindow* w) { Button(w, U8(u8"登录"))->click(); },
                [this](CKitWindow*) {
                    lua_pushnumber(m_state, 10001);
                    lua_setglobal(m_state, "numberid");
                    Fire(kSignedIn);
                }};
    }

    // Fires the lobby's "OnResult" text into the script.
    void Fire(const std::string& text)
    {
        lua_getglobal(m_state, "OnResult");
        lua_pushstring(m_state, text.c_str());
        EXPECT_EQ(XLLRT_LuaCall(m_state, 1, 0, u"OnResult"), 0) << XLLRT_GetLastError(m_state);
    }

    // The status line: the fourth label (welcome, account, password, status).
    static QString Status(CKitWindow* window)
    {
        QLabel* label = Find<QLabel>(window, 3);
        return label ? label->text() : QString();
    }
};

// Writes "Shown" into the recorded calls when a kit window is first shown.
class ShowRecorder : public QObject {
public:
    explicit ShowRecorder(lua_State* state) : m_state(state) { qApp->installEventFilter(this); }
    ~ShowRecorder() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_shown && dynamic_cast<CKitWindow*>(object)) {
            m_shown = true;
            EXPECT_EQ(luaL_dostring(m_state, "_G.called = _G.called .. 'Shown\\n'"), 0);
        }
        return false;
    }

private:
    lua_State* m_state;
    bool m_shown = false;
};

// The link to the login server is asked for right after the window shows, not before.
TEST_F(LoginScriptTest, TheLoginServerIsAskedForOnceTheWindowIsUp)
{
    ShowRecorder recorder(m_state);
    RunLogin({[](CKitWindow*) {}});
    EXPECT_EQ(Called().rfind("AddUpdateServer config.update.server 8\nShown\nConnectAuthServer\n", 0), 0u) << Called();
}

TEST_F(LoginScriptTest, SavedLoginSignsInWithItsDigestAndEndsOnceThePlayerIsKnown)
{
    QString shown;
    EXPECT_EQ(RunLogin(SavedSignIn()), 0);
    EXPECT_EQ(Called(),
              "AddUpdateServer config.update.server 8\nConnectAuthServer\n"
              "MD5Login saved 0123456789abcdef0123456789abcdef\n"
              "Save 7 saved 0123456789abcdef0123456789abcdef\n");
    EXPECT_TRUE(KitWindows().empty());
}

// A login the player asked to remember that cannot be saved (a full disk) is not dropped in
// silence: a box says the password was not remembered and why, and the lobby goes on.
TEST_F(LoginScriptTest, ARememberedLoginThatCannotBeSavedIsToldToThePlayer)
{
    ASSERT_EQ(luaL_dostring(m_state, U8(u8"_G.saved = false _G.why = '磁盘空间已满'").c_str()), 0);
    EXPECT_EQ(RunLogin(SavedSignIn()), 0);
    EXPECT_NE(Called().find("Save 7 saved "), std::string::npos) << Called();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "密码没有记住：保存登录信息失败（磁盘空间已满），下次登录时请重新输入密码。");
    EXPECT_EQ(m_boxes[0].caption, "记住密码");
    EXPECT_TRUE(KitWindows().empty());
}

TEST_F(LoginScriptTest, ARefusalIsReadFromTheNumbersNeverFromTheServersText)
{
    QString shown;
    RunLogin({[&](CKitWindow* w) {
                  Find<QComboBox>(w)->setEditText(QStringLiteral("player1"));
                  QLineEdit* password = Find<QLineEdit>(w, 0);
                  password->setText(QStringLiteral("pw"));
                  emit password->textEdited(password->text());  // typed: no saved digest
                  Button(w, U8(u8"登录"))->click();
              },
              [&](CKitWindow*) {
                  Fire("{pid=25010, reason=105002, ext1=0, ext2=0, ext3=0, ext4=0, ext5=0, "
                       "extstr=\"reason=0, pid=25010\\\"} os.exit() --\"}");
              },
              [&](CKitWindow* w) { shown = Status(w); }, [&](CKitWindow* w) { Button(w, U8(u8"取消"))->click(); }});
    EXPECT_EQ(shown, QString::fromUtf8(U8(u8"密码不正确，请重新输入")));
    EXPECT_NE(Called().find("Login player1 pw\n"), std::string::npos) << Called();
    EXPECT_EQ(Called().find("Save"), std::string::npos) << "nothing saved on a refusal";
    EXPECT_NE(Called().find("Close\n"), std::string::npos) << "Cancel closes the lobby";
    EXPECT_TRUE(s_errors.empty());
}

// The stand-in of a saved login is no password: with another account typed over the saved one,
// the player is asked for the password and nothing is sent.
TEST_F(LoginScriptTest, AnotherAccountTypedOverASavedLoginAsksForItsPassword)
{
    QString shown, password = QStringLiteral("?");
    RunLogin({[&](CKitWindow* w) {
                  Find<QComboBox>(w)->setEditText(QStringLiteral("other"));
                  Button(w, U8(u8"登录"))->click();
              },
              [&](CKitWindow* w) {
                  shown = Status(w);
                  password = Find<QLineEdit>(w, 0)->text();
              },
              [&](CKitWindow* w) { Button(w, U8(u8"取消"))->click(); }});
    EXPECT_EQ(shown, QString::fromUtf8(U8(u8"请输入密码")));
    EXPECT_EQ(password, QString());
    EXPECT_EQ(Called().find("Login"), std::string::npos) << Called();
    EXPECT_TRUE(s_errors.empty());
}

// The lobby's own update check: the configured servers, the published version fetched from the
// first of them, and the hand-over of an outdated lobby.
struct UpdateCheckCase {
    const char* what;
    const char* server;  // the second configured server, none before it; null: none configured
    int downloaded;  // the download's result code
    int needUpdate;  // what the installed-version check says
    bool handsOver;
};

class LoginUpdateCheckTest : public LoginScriptTest, public ::testing::WithParamInterface<UpdateCheckCase> {};

TEST_P(LoginUpdateCheckTest, TheConfiguredServersAskForTheLobbysVersionAndAnOutdatedLobbyHandsItselfOver)
{
    const UpdateCheckCase& c = GetParam();
    const std::string server = c.server ? std::string("['config.update.server1'] = '") + c.server + "'" : "";
    ASSERT_EQ(RunPackage("Settings", "_G.settings = {" + server + "} _G.needUpdate = " + std::to_string(c.needUpdate)),
              0);
    bool loginEnabled = true;
    const auto asked = [&] {
        return Called().find("DownloadFile http://up.example/Update/Lobby/lobbyversion.ini lobbyversion.ini\n") !=
            std::string::npos;
    };
    // The fetch is asked for once the window is up; without a server, never.
    const auto waitForTheFetch = [&](CKitWindow*) {
        EventDeadline waited(c.server ? kEventDeadlineMs : 500);
        QTimer tick;  // wakes the wait to ask again
        tick.start(5);
        while (!asked() && !waited.Passed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    RunLogin({waitForTheFetch,
              [&](CKitWindow*) {
                  lua_getglobal(m_state, "DownLoadCallBack");
                  if (lua_isfunction(m_state, -1)) {
                      lua_pushnumber(m_state, c.downloaded);
                      EXPECT_EQ(XLLRT_LuaCall(m_state, 1, 0, u"DownLoadCallBack"), 0);
                  } else {
                      lua_pop(m_state, 1);
                  }
              },
              [&](CKitWindow* w) { loginEnabled = Button(w, U8(u8"登录"))->isEnabled(); }});
    EXPECT_EQ(Called().find("AddUpdateServer config.update.server 8\n"), 0u);
    EXPECT_EQ(asked(), c.server != nullptr) << Called();
    EXPECT_EQ(Called().find("DoUpdate Update/Lobby/\n") != std::string::npos, c.handsOver) << Called();
    EXPECT_EQ(loginEnabled, !c.handsOver) << "no login while the lobby hands itself over";
    EXPECT_TRUE(s_errors.empty());
}

// Two good answers while the player's record is awaited make one wait, which ends once.
TEST_F(LoginScriptTest, ASecondGoodAnswerLeavesOneWaitForTheRecord)
{
    EXPECT_EQ(RunLogin({[&](CKitWindow* w) { Button(w, U8(u8"登录"))->click(); }, [&](CKitWindow*) { Fire(kSignedIn); },
                        [&](CKitWindow*) { Fire(kSignedIn); },
                        [&](CKitWindow*) {
                            lua_pushnumber(m_state, 10001);
                            lua_setglobal(m_state, "numberid");
                        },
                        [&](CKitWindow*) { PumpFor(400); }}),
              0);
    PumpFor(400);
    const std::string called = Called();
    size_t saves = 0;
    for (size_t at = called.find("Save "); at != std::string::npos; at = called.find("Save ", at + 1))
        ++saves;
    EXPECT_EQ(saves, 1u) << called;
    EXPECT_TRUE(s_errors.empty());
}

// The version's answer after the sign-in: the lobby is in use and is not handed to the updater.
TEST_F(LoginScriptTest, AVersionAnswerAfterTheSignInHandsNothingOver)
{
    ASSERT_EQ(RunPackage("Settings",
                         "_G.settings = {['config.update.server0'] = 'http://up.example/'} "
                         "_G.needUpdate = 1"),
              0);
    EXPECT_EQ(RunLogin(SavedSignIn()), 0);
    ASSERT_TRUE(KitWindows().empty()) << "signed in";
    lua_getglobal(m_state, "DownLoadCallBack");
    ASSERT_TRUE(lua_isfunction(m_state, -1));
    lua_pushnumber(m_state, 0);
    EXPECT_EQ(XLLRT_LuaCall(m_state, 1, 0, u"DownLoadCallBack"), 0);
    EXPECT_EQ(Called().find("DoUpdate"), std::string::npos) << Called();
    EXPECT_TRUE(s_errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginUpdateCheckTest,
                         ::testing::Values(UpdateCheckCase{"outdated", "http://up.example", 0, 1, true},
                                           UpdateCheckCase{"current", "http://up.example/", 0, 0, false},
                                           UpdateCheckCase{"notFetched", "http://up.example/", 7, 1, false},
                                           UpdateCheckCase{"noServer", nullptr, 0, 1, false}),
                         [](const ::testing::TestParamInfo<UpdateCheckCase>& info) { return info.param.what; });

}  // namespace
