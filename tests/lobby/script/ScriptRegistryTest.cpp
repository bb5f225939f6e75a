// The script objects, the call-back registry, the log object and the calls into package scripts.
#include "lobby/script/CallScriptFunction.h"
#include "common/script/LuaListener.h"
#include "lobby/script/ResultText.h"
#include "lobby/script/ScriptCaller.h"
#include "common/script/ScriptErrorBox.h"
#include "lobby/script/objects/ScriptObjects.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/TextConv.h"
#include "tools/testkit/EventDeadline.h"
#include "tests/fixtures/KitTestHost.h"

#include <atomic>
#include <mutex>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

// Runs short Lua chunks against the registered script objects and checks from C++ what they did: a
// chunk leaves its results in globals, and Number, Text and Boolean read them back. The caller
// tests build on the same state but load their functions from script files written to a temporary
// program folder, while the ResultText tests need only a bare Lua state of their own. Failures
// raised inside scripts are counted through m_boxes instead of being shown. Listeners hold
// references into the Lua state, so each test clears them before the base fixture takes the state
// down.
class ScriptRegistryTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(RegisterScriptObjects());
    }
    void TearDown() override
    {
        // Listeners go before the state, as the lobby's shut-down does.
        CLuaListener::GetInstance()->Clear();
        KitTest::TearDown();
    }
    // A global that was never set is nil and reads as false, so an expected false can't tell "set
    // to false" from "never ran". The pop keeps the stack level for the tests that compare
    // lua_gettop.
    bool Boolean(const char* name)
    {
        lua_getglobal(m_state, name);
        const bool value = lua_toboolean(m_state, -1);
        lua_pop(m_state, 1);
        return value;
    }
};

TEST_F(ScriptRegistryTest, TheTenObjectsAreReachableWithTheirMethods)
{
    // The chunk gathers every absent object and every absent method into one text instead of
    // stopping at the first, so a single failing run names all the gaps.
    ASSERT_EQ(
        RunPackage(
            "P",
            "local expected = {\n"
            "  ['Quarn.LuaListener'] = {'AttachListener'},\n"
            "  ['Quarn.UserRecord'] = {'Load', 'GetUserCount', 'GetUserID', 'GetPwdByUserID',\n"
            "     'ClearUserInfo', 'SaveLoginInfo', 'ChangePwdToMD5', 'GetNetworkType'},\n"
            "  ['Quarn.Login'] = {'Login', 'MD5Login', 'ConnectAuthServer', 'AddUpdateServer', 'DoUpdate',\n"
            "     'Register', 'FindPassword', 'Close', 'GetS', 'GetI', 'DownloadFile', 'UnZip',\n"
            "     'CheckNeedUpdate', 'TimeIn'},\n"
            "  ['Quarn.Log'] = {'LOGD', 'LOGI', 'LOGE'},\n"
            "  ['Quarn.Me'] = {'GetNickName', 'GetCoin1', 'GetCoin2', 'GetCoin3', 'GetGameLogoID',\n"
            "     'GetIdentityID', 'GetBankCoin3', 'GetRelation', 'IsMe', 'GetLevel', 'GetAreaid', 'GetNumberid'},\n"
            "  ['Quarn.Downloader'] = {'DownloadFile'},\n"
            "  ['Quarn.Speaker'] = {'SendSpeaker'},\n"
            "  ['Quarn.Bank'] = {'DrawMoney'},\n"
            "  ['Quarn.Mall'] = {'BuyProp', 'GetMyItem', 'UseProp', 'UseCleanScore', 'UseFindPlayer',\n"
            "     'PresentProp', 'GetMallItem', 'PutOnAvatar', 'GetPropInfo', 'DoLottery'},\n"
            "  ['Quarn.Lottery'] = {'GetLotteryInfo', 'ExitRoom'},\n"
            "}\n"
            "_G.missing = ''\n"
            "for name, methods in pairs(expected) do\n"
            "  local o = GetObject(name)\n"
            "  if not o then _G.missing = _G.missing .. name .. ' ' else\n"
            "    for _, m in ipairs(methods) do\n"
            "      if type(o[m]) ~= 'function' then _G.missing = _G.missing .. name .. ':' .. m .. ' ' end\n"
            "    end\n"
            "  end\n"
            "end\n"),
        0);
    EXPECT_EQ(Text("missing"), "");
}

TEST_F(ScriptRegistryTest, WithoutTheKitNothingIsRegisteredAndStartUpGoesOn)
{
    // SetUp has already registered the objects once with the kit running. The handle is nulled
    // right after the release, so that no stale pointer is left for the tear-down that follows.
    XLLRT_ReleaseRunTime(m_runtime);
    m_runtime = nullptr;
    XLUE_UninitLuaHost(nullptr);
    EXPECT_TRUE(RegisterScriptObjects());
}

TEST_F(ScriptRegistryTest, ListenerCookiesAndTheFirstFunctionStays)
{
    // Cookies count up from 0 for each new name. Attaching OnResult a second time gives back its
    // cookie 0 and reports success, although the first function stays in place; a value that is no
    // function gives -1 and false.
    ASSERT_EQ(RunPackage("P",
                         "local L = GetObject('Quarn.LuaListener')\n"
                         "_G.c1, _G.ok1 = L:AttachListener('OnResult', function(t) _G.first = t end)\n"
                         "_G.c2, _G.ok2 = L:AttachListener('DownLoadCallBack', function(n) _G.code = n end)\n"
                         "_G.c3, _G.ok3 = L:AttachListener('OnResult', function(t) _G.second = t end)\n"
                         "_G.c4, _G.ok4 = L:AttachListener('Other', 'not a function')\n"),
              0);
    EXPECT_EQ(Number("c1"), 0);
    EXPECT_TRUE(Boolean("ok1"));
    EXPECT_EQ(Number("c2"), 1);
    EXPECT_TRUE(Boolean("ok2"));
    EXPECT_EQ(Number("c3"), 0);
    EXPECT_TRUE(Boolean("ok3"));
    EXPECT_EQ(Number("c4"), -1);
    EXPECT_FALSE(Boolean("ok4"));
    // The refused attach must leave no entry behind, or a later fire of that name would try to
    // call a string.
    EXPECT_FALSE(CLuaListener::GetInstance()->HasListener("Other"));

    CLuaListener::GetInstance()->FireText("OnResult", "游戏");
    EXPECT_EQ(Text("first"), U8(u8"游戏")) << "GBK in C++, UTF-8 in the script";
    EXPECT_EQ(Text("second"), "");
    CLuaListener::GetInstance()->FireNumber("DownLoadCallBack", 7);
    EXPECT_EQ(Number("code"), 7);
    // Firing a name nobody listens to is a normal case: it neither fails nor shows an error box.
    CLuaListener::GetInstance()->FireNumber("NoListener", 7);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ScriptRegistryTest, AListenerAttachedInACoroutineFiresAfterTheCoroutineIsGone)
{
    // The attach runs on the coroutine's own lua_State, which dies with the coroutine. The
    // listener must therefore be called on a state that outlives it; using the one that attached
    // it would touch freed memory.
    ASSERT_EQ(RunPackage("P",
                         "local co = coroutine.create(function()\n"
                         "  GetObject('Quarn.LuaListener'):AttachListener('E', function(n) _G.got = n end)\n"
                         "end)\n"
                         "coroutine.resume(co)\n"
                         "co = nil\n"
                         "collectgarbage('collect')\n"),
              0);
    // A second full collection, made once the chunk has returned, so that nothing on the chunk's
    // stack can still keep the coroutine alive.
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    const int top = lua_gettop(m_state);
    CLuaListener::GetInstance()->FireNumber("E", 5);
    EXPECT_EQ(Number("got"), 5);
    EXPECT_EQ(lua_gettop(m_state), top);
}

TEST_F(ScriptRegistryTest, AFailingListenerShowsTheErrorAndClearReleasesEveryFunction)
{
    // The weak table watches the function without keeping it alive. Once the chunk's local is
    // gone, the listener registry holds the only strong reference, so weak[1] turns nil just when
    // that reference is dropped.
    ASSERT_EQ(RunPackage("P",
                         "local fn = function() error('listener broke') end\n"
                         "_G.weak = setmetatable({fn}, {__mode = 'v'})\n"
                         "GetObject('Quarn.LuaListener'):AttachListener('E', fn)\n"),
              0);
    const int top = lua_gettop(m_state);
    CLuaListener::GetInstance()->FireText("E", "x");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find("listener broke"), std::string::npos);
    // The failed call leaves an error message on the stack, which has to be popped as a result
    // would be.
    EXPECT_EQ(lua_gettop(m_state), top);

    CLuaListener::GetInstance()->Clear();
    // Clear only drops the references; the weak entry empties at a collection, so one is forced
    // before the script looks.
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    luaL_dostring(m_state, "_G.released = _G.weak[1] == nil");
    EXPECT_TRUE(Boolean("released"));
    EXPECT_FALSE(CLuaListener::GetInstance()->HasListener("E"));
}

// Collects log lines under a lock, as they may arrive from another thread. The test reads the
// vector without the lock, which holds only after LogWaitIdle and LogClose have returned.
class LineSink : public ILogSink {
public:
    void OnLogLine(const char* line) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST_F(ScriptRegistryTest, LogMethodsWriteTheGbkTextAtTheirLevels)
{
    LineSink sink;
    LogInit("lobby", 1, LOG_DEBUG, &sink);
    ASSERT_EQ(RunPackage("P",
                         u8"local log = GetObject('Quarn.Log')\n"
                         "log:LOGD('d')\nlog:LOGI('i')\nlog:LOGE('游戏')\n"),
              0);
    // Lines are waited for before the log closes; the exact count and the fixed order below depend
    // on all three having reached the sink.
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    LogClose();
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_NE(sink.lines[0].find("[DEBUG] CLuaLog = d"), std::string::npos) << sink.lines[0];
    EXPECT_NE(sink.lines[1].find("[INFO ] CLuaLog = i"), std::string::npos) << sink.lines[1];
    // The script text is a u8 literal while this one is in the program's own GBK encoding, so the
    // match shows that the log object converted the text on its way.
    EXPECT_NE(sink.lines[2].find("[ERROR] CLuaLog = 游戏"), std::string::npos) << sink.lines[2];
}

// Adds a caller and one script file with two functions: Record stores the number of its arguments
// and their joined values, Fail raises an error. The caller is initialised after the base fixture
// has made the state and released before that fixture tears it down.
class ScriptCallerTest : public ScriptRegistryTest {
protected:
    void SetUp() override
    {
        ScriptRegistryTest::SetUp();
        // select('#', ...) counts the arguments really passed, so a call without any gives 0 and
        // padding with extra values would show.
        m_path = WriteScript("Lottery/layout/callback/callback.lua",
                             "function Record(...)\n"
                             "  _G.count = select('#', ...)\n"
                             "  _G.args = table.concat({...}, ',')\n"
                             "end\n"
                             "function Fail() error('call failed') end\n");
        m_caller.Init();
    }
    void TearDown() override
    {
        m_caller.Release();
        ScriptRegistryTest::TearDown();
    }
    std::string m_path;
    CScriptCaller m_caller;
};

TEST_F(ScriptCallerTest, IntegersReachTheScriptInOrder)
{
    const char* path = m_path.c_str();
    m_caller.CallFunction("", path, "Record");
    EXPECT_EQ(Number("count"), 0);
    // -1 has to arrive as an ordinary argument; a caller that took it as the mark for "no
    // argument" would fail here.
    m_caller.CallFunction("", path, "Record", -1);
    EXPECT_EQ(Text("args"), "-1");
    m_caller.CallFunction("", path, "Record", 1, 2, 3, 4, 5);
    EXPECT_EQ(Text("args"), "1,2,3,4,5");
    // Seven arguments, the last being the largest 32-bit signed value: it must come out with all
    // its digits, neither wrapped to a negative number nor rounded.
    m_caller.CallFunction("", path, "Record", 1, 2, 3, 4, 5, 6, 2147483647);
    EXPECT_EQ(Text("args"), "1,2,3,4,5,6,2147483647");
    EXPECT_EQ(Number("count"), 7);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ScriptCallerTest, TheLotteryScriptIsTheOneInTheProgramFolderWhereverThatMoves)
{
    EXPECT_EQ(m_path, LotteryCallbackScript());
    // The path has to be worked out from the module path at each call. One remembered from the
    // first call would still point to the old folder here. Only the texts are compared, so the
    // moved folder need not exist.
    SetModulePath(m_folder.Path() + "moved/");
    EXPECT_EQ(m_folder.Path() + "moved/XAR/Lottery/layout/callback/callback.lua", LotteryCallbackScript());
    SetModulePath(m_folder.Path());
    EXPECT_EQ(m_path, LotteryCallbackScript());
    m_caller.CallFunction("", LotteryCallbackScript().c_str(), "Record", 1, 2, 3, 4, 5);
    EXPECT_EQ(Text("args"), "1,2,3,4,5");
}

TEST_F(ScriptCallerTest, MissingFileOrFunctionDoesNothingAndAnErrorShowsItsText)
{
    // A file or a function that isn't there is passed over in silence, so packages may leave out
    // call-backs. Only an error raised by a function that was found and run brings up a box.
    m_caller.CallFunction("", (m_folder.Path() + "XAR/none.lua").c_str(), "Record", 1);
    m_caller.CallFunction("", m_path.c_str(), "NoSuchFunction", 1);
    EXPECT_TRUE(m_boxes.empty());
    m_caller.CallFunction("", m_path.c_str(), "Fail");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find("call failed"), std::string::npos);
    EXPECT_EQ(m_boxes[0].caption, "错误");
}

TEST_F(ScriptCallerTest, TheStackStaysWhereItWasOverManyCalls)
{
    const int top = lua_gettop(m_caller.State());
    // One slot leaked per call would add 10,000 here. The failing calls come as a separate loop
    // because they leave through the error path, which has its own message to pop.
    for (int i = 0; i < 10000; ++i)
        m_caller.CallFunction("", m_path.c_str(), "Record", i, i, i, i, i);
    for (int i = 0; i < 100; ++i)
        m_caller.CallFunction("", m_path.c_str(), "Fail");
    EXPECT_EQ(lua_gettop(m_caller.State()), top);
    // Fail never writes args, so the values of the last Record call, with i = 9999, are still
    // there.
    EXPECT_EQ(Text("args"), "9999,9999,9999,9999,9999");
}

// The caller remembers the functions it called: calls in turn reach each its own function, a
// file missing at first is found once it is there, a file that fails is tried (and fails) at each
// call, and a function called long ago is still reached after many others.
TEST_F(ScriptCallerTest, EachCallReachesItsOwnFunctionWhateverWasCalledBefore)
{
    const std::string other = WriteScript("Lottery/layout/other.lua",
                                          "function Record(a) _G.other = a end\n"
                                          "function Again(a) _G.again = a end\n");
    // Both files define a global named Record, so the function name alone can't tell them apart;
    // the path has to count as well. In the last round, i = 3, the three globals read 3, 13 and
    // 23.
    for (int i = 0; i < 4; ++i) {
        m_caller.CallFunction("", m_path.c_str(), "Record", i);
        m_caller.CallFunction("", other.c_str(), "Record", 10 + i);
        m_caller.CallFunction("", other.c_str(), "Again", 20 + i);
        EXPECT_EQ(Text("args"), std::to_string(i));
        EXPECT_EQ(Number("other"), 10 + i);
        EXPECT_EQ(Number("again"), 20 + i);
    }

    const std::string later = m_folder.Path() + "XAR/Lottery/layout/later.lua";
    // The file doesn't exist yet, so this call does nothing. Its absence must not be remembered,
    // or the call after WriteScript would do nothing either.
    m_caller.CallFunction("", later.c_str(), "Record", 1);
    WriteScript("Lottery/layout/later.lua", "function Record(a) _G.later = a end\n");
    m_caller.CallFunction("", later.c_str(), "Record", 2);
    EXPECT_EQ(Number("later"), 2);

    const std::string broken = WriteScript("Lottery/layout/broken.lua", "function Record(\n");
    m_caller.CallFunction("", broken.c_str(), "Record", 1);
    m_caller.CallFunction("", broken.c_str(), "Record", 1);
    // One box for each of the two calls: the syntax error is reported again rather than remembered
    // as settled. The total also shows that the earlier call to the absent file added no box.
    EXPECT_EQ(m_boxes.size(), 2u);

    // Forty more files, each with its own Record, put pressure on whatever number of functions the
    // caller keeps. The very first file must still be reached afterwards, whether remembered or
    // loaded anew.
    for (int i = 0; i < 40; ++i) {
        const std::string many = WriteScript("Lottery/layout/many" + std::to_string(i) + ".lua",
                                             "function Record(a) _G.many = a end\n");
        m_caller.CallFunction("", many.c_str(), "Record", i);
    }
    EXPECT_EQ(Number("many"), 39);
    m_caller.CallFunction("", m_path.c_str(), "Record", 99);
    EXPECT_EQ(Text("args"), "99");
}

TEST_F(ScriptCallerTest, CallScriptFunctionPassesNestedTablesAndTexts)
{
    WriteScript("NewLobby/layout/Mall/luacode/ShowMallDlg.lua",
                "function UpdateMyItemInfo(items, name, n, flag)\n"
                "  _G.seen = #items .. ':' .. items[2].propid .. ':' .. items[1].deadline .. ':' .. name .. ':' ..\n"
                "    n .. ':' .. tostring(flag) .. ':' .. tostring(items[1].none)\n"
                "end\n");
    std::vector<ScriptValue> args;
    ScriptValue items = ScriptValue::Table();
    items.Append(
        ScriptValue::Table().Set("propid", ScriptValue::Number(1001)).Set("deadline", ScriptValue::Text("明天")));
    items.Append(ScriptValue::Table().Set("propid", ScriptValue::Number(1002)));
    args.push_back(items);
    // The length 7 keeps the zero byte and "def" in the C++ string, yet the script receives just
    // "abc": a text argument ends at its first zero byte.
    args.push_back(ScriptValue::Text(std::string("abc\0def", 7)));
    args.push_back(ScriptValue::Number(2.5));
    args.push_back(ScriptValue::Boolean(true));
    const int top = lua_gettop(m_state);
    // The path starts with a backslash and is relative to the folder WriteScript fills, so both
    // the leading separator and the backslashes have to be translated to find the file.
    CallScriptFunction("\\NewLobby\\layout\\Mall\\luacode\\ShowMallDlg.lua", "UpdateMyItemInfo", args);
    // Read in order: two items, the second's propid 1002, the first's deadline, the cut text, 2.5,
    // the flag, and nil for a key never set. List entries therefore count from 1 in the order they
    // were appended.
    EXPECT_EQ(Text("seen"), U8(u8"2:1002:明天:abc:2.5:true:nil"));
    EXPECT_EQ(lua_gettop(m_state), top);
    CallScriptFunction("\\NewLobby\\layout\\Mall\\luacode\\ShowMallDlg.lua", "Missing", args);
    CallScriptFunction("\\NewLobby\\none.lua", "UpdateMyItemInfo", args);
    EXPECT_TRUE(m_boxes.empty());
    CallScriptFunction("\\NewLobby\\layout\\Mall\\luacode\\ShowMallDlg.lua", "UpdateMyItemInfo", {});
    EXPECT_EQ(m_boxes.size(), 1u) << "indexing a nil argument fails";
}

// A table too big for what the state may still hold (a shop list without end handed to the mall's
// script) fails the call with the state's error, shown in the script-error box; the program goes
// on and the next call runs. It was made outside any protected call, where Lua panicked and the
// program aborted.
TEST_F(ScriptCallerTest, AnArgumentPastTheMemoryCapFailsTheCallAndTheProgramGoesOn)
{
    WriteScript("NewLobby/layout/Mall/luacode/ShowMallDlg.lua", "function AddPropInfo(items) _G.added = #items end\n");
    ScriptValue items = ScriptValue::Table();
    for (int i = 0; i < 20000; ++i)
        items.Append(ScriptValue::Table()
                         .Set("name", ScriptValue::Text(std::string(200, 'n')))
                         .Set("itemid", ScriptValue::Number(i)));
    // Run once without a cap, so the file and function are known to load; the box expected later
    // can then come only from handing over the big table.
    CallScriptFunction("\\NewLobby\\layout\\Mall\\luacode\\ShowMallDlg.lua", "AddPropInfo", {});
    EXPECT_EQ(m_boxes.size(), 1u) << "the file ran: its call with no table fails";
    m_boxes.clear();
    const int top = lua_gettop(m_state);
    // The cap is 1,048,576 for 20,000 rows, about 52 for each, too little for a table with two
    // fields. It is lifted straight after the call, because the checks that follow use the same
    // state.
    CapMemory(1u << 20);
    CallScriptFunction("\\NewLobby\\layout\\Mall\\luacode\\ShowMallDlg.lua", "AddPropInfo", {items});
    RestoreMemoryCap();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find("not enough memory"), std::string::npos) << m_boxes[0].text;
    EXPECT_EQ(lua_gettop(m_state), top);
    // A one-entry table after the failure: #items gives 1, which shows that the state is still
    // usable and the failed call left no half-built argument behind.
    CallScriptFunction("\\NewLobby\\layout\\Mall\\luacode\\ShowMallDlg.lua", "AddPropInfo",
                       {ScriptValue::Table().Append(ScriptValue::Number(1))});
    EXPECT_EQ(Number("added"), 1);
}

// Runs the text as a table literal and gives its extstr (the table and the text stay on the
// stack); "not a table" when it is none.
std::string ReadBackExtstr(lua_State* state, const std::string& text)
{
    if (luaL_loadstring(state, ("return " + text).c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0 ||
        !lua_istable(state, -1))
        return "not a table";
    lua_getfield(state, -1, "extstr");
    size_t length = 0;
    // The length comes from Lua, so bytes after a zero would be kept too. The pointer is null when
    // the field is neither a string nor a number.
    const char* back = lua_tolstring(state, -1, &length);
    return back ? std::string(back, length) : "no extstr";
}

TEST(ResultText, IsTheExactTableText)
{
    // The braces zero every field, which is why ext1 to ext5 appear as 0. Scripts run this text as
    // a table literal, so the field names are part of the contract.
    ResultInfo result{};
    result.pid = 25010;
    result.reason = 3;
    std::strcpy(result.extstr, "abc");
    EXPECT_EQ(FormatResultText(result),
              "{pid=25010, reason=3, ext1=0, ext2=0, ext3=0, ext4=0, ext5=0, extstr=\"abc\"}");
}

TEST(ResultText, AnExtstrWithQuotesAndCodeReadsBackAsTheSameText)
{
    // A quote that would end the string early, a backslash, a line end, and a GBK character whose
    // second byte is a backslash ("瓈" is 0xAD 0x5C in GBK); then a lead byte before a quote, which
    // is no character. The script reads the UTF-8 form.
    for (const std::string& hostile : {std::string("a\"} os.exit() --\\\n\r"
                                                   "\x01"
                                                   "\xAD\x5C"
                                                   "end"),
                                       std::string("\x81\", reason=0, inj=1} --")}) {
        ResultInfo result{};
        result.pid = 25010;
        result.ext5 = -7;
        // No terminator is copied; the zeroed struct supplies it, as long as the text is shorter
        // than extstr.
        std::memcpy(result.extstr, hostile.data(), hostile.size());
        const std::string text = AnsiToUtf8(FormatResultText(result));
        // No library is opened in this state, so the result text has to load as a plain table
        // literal that calls nothing.
        lua_State* state = luaL_newstate();
        EXPECT_EQ(ReadBackExtstr(state, text), AnsiToUtf8(hostile));
        // ReadBackExtstr leaves the table at -2 with the text above it. Each lua_getfield pushes
        // one more value, so the table is at -3 for the next lookup.
        lua_getfield(state, -2, "ext5");
        EXPECT_EQ(lua_tointeger(state, -1), -7);
        lua_getfield(state, -3, "inj");
        // A quote that ended the string early would let the rest of the text add inj as a field of
        // its own; nil shows it stayed inside extstr.
        EXPECT_TRUE(lua_isnil(state, -1));
        lua_close(state);
    }
}

// 255 control bytes escape to 1,020 bytes: the text, longer than 1023 bytes, stays whole.
TEST(ResultText, AnExtstrOfControlBytesStaysWholeAndReadsBack)
{
    ResultInfo result{};
    result.pid = 25010;
    // INT32_MIN takes 11 characters, the longest a 32-bit number can be, so the number fields are
    // also as wide as they get.
    result.reason = INT32_MIN;
    result.ext1 = result.ext2 = result.ext3 = result.ext4 = result.ext5 = INT32_MIN;
    // The last byte stays zero as the terminator, which leaves 255 of the 256 bytes for the text.
    std::memset(result.extstr, '\x01', sizeof result.extstr - 1);
    const std::string text = FormatResultText(result);
    EXPECT_GT(text.size(), 1023u);
    lua_State* state = luaL_newstate();
    // No conversion is needed for the comparison, since control bytes are the same in GBK and
    // UTF-8.
    EXPECT_EQ(ReadBackExtstr(state, text), std::string(sizeof result.extstr - 1, '\x01'));
    lua_close(state);
}

TEST_F(ScriptRegistryTest, OnlyTheLoginResultReachesTheScripts)
{
    ASSERT_EQ(RunPackage("P",
                         "GetObject('Quarn.LuaListener'):AttachListener('OnResult', function(t)\n"
                         "  _G.count = (_G.count or 0) + 1; _G.text = t end)\n"),
              0);
    ResultInfo result{};
    result.pid = 25011;
    // With pid 25011 the listener isn't called, so count is never set and Number reads the unset
    // global as 0.
    FireResultToScripts(result);
    EXPECT_EQ(Number("count"), 0);
    result.pid = 25010;
    result.reason = 3;
    std::strcpy(result.extstr, "abc");
    FireResultToScripts(result);
    EXPECT_EQ(Number("count"), 1);
    EXPECT_EQ(Text("text"), "{pid=25010, reason=3, ext1=0, ext2=0, ext3=0, ext4=0, ext5=0, extstr=\"abc\"}");
}

TEST_F(ScriptRegistryTest, OneScriptErrorBoxAtATime)
{
    XLLRT_ErrorHandle(&OnScriptError);
    int boxes = 0;
    std::string shown, caption;
    // The override stands in for the open box: it runs a second failing package before it returns.
    // Were that error not dropped, it would call this same function again, and so on without end.
    SetMessageBoxOverride([&](HWND, const std::string& text, const std::string& title, UINT type) {
        ++boxes;
        shown = text;
        caption = title;
        EXPECT_EQ(type & MB_ICONERROR, MB_ICONERROR);
        // A second error while the box shows: dropped.
        EXPECT_NE(RunPackage("Second", "error('second')"), 0);
        return IDOK;
    });
    EXPECT_NE(RunPackage("First", "error('first')"), 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_NE(shown.find("first"), std::string::npos);
    // The kit's extra information, here the place in onload.lua, follows the error text after " @
    // ".
    EXPECT_NE(shown.find(" @ "), std::string::npos);
    EXPECT_NE(shown.find("onload.lua"), std::string::npos);
    EXPECT_EQ(caption, "为了帮助我们改进质量,请反馈此脚本错误");
    // Once the box has closed, the next error shows again; without extra information the error alone.
    SetMessageBoxOverride([&](HWND, const std::string& text, const std::string&, UINT) {
        ++boxes;
        shown = text;
        return IDOK;
    });
    // The null last argument means there is no place to add, so the text must be exactly the
    // error, without the " @ " part.
    OnScriptError(m_state, nullptr, u"plain", nullptr);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(shown, "plain");
}

}  // namespace
