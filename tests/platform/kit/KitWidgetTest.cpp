// The kit's windows, controls, timers and boxes as package scripts use them.
#include "tools/testkit/EventDeadline.h"
#include "tests/support/KitTestHost.h"

#include "foundation/config/LuaSandbox.h"
#include "platform/kit/KitWindow.h"

#include <chrono>
#include "platform/win/Messaging.h"
#include "tools/skingen/DefaultSkin.h"

extern "C" {
#include <lauxlib.h>
}

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <dlfcn.h>
#include <iconv.h>
#include <malloc.h>
#include <thread>

// Counts the process's text conversions (every crossing between GBK, UTF-8 and UTF-16 goes
// through iconv): the work a cut of a text does, counted rather than timed.
std::atomic<long> g_conversions{0};

// Because the test program itself defines iconv, calls that the dynamic linker resolves by name
// land here first. The signature and the C linkage must match the C library's function exactly;
// the arguments, the result and errno pass through as the real function leaves them.
extern "C" size_t iconv(iconv_t handle, char** in, size_t* inLeft, char** out, size_t* outLeft)
{
    using Iconv = size_t (*)(iconv_t, char**, size_t*, char**, size_t*);
    // RTLD_NEXT asks for the next definition after this one in the search order; an ordinary
    // lookup by name could find this very function and recurse without end. The static is filled
    // on the first call only, and C++ makes that initialisation thread-safe, which matters because
    // conversions may run on more than one thread.
    static const auto real = reinterpret_cast<Iconv>(dlsym(RTLD_NEXT, "iconv"));
    // One call counts as one, whatever the length of its input, so converting a long text in one
    // go costs little while converting it character by character shows up as thousands.
    ++g_conversions;
    return real(handle, in, inLeft, out, outLeft);
}

namespace {

// Set from a script through probe:Entered() on the UI thread and read by the sender thread, hence
// atomic.
std::atomic<bool> g_entered{false};
// Set by the task that the sender thread has run on the UI thread; the script polls it through
// probe:Served() to learn that the task was carried out.
std::atomic<bool> g_served{false};
// Read at the moment a script calls Host(), so a test has to store the handle before it runs its
// package.
HWND g_hostHandle = nullptr;

// As with the other probe functions, the return value is the number of results left on Lua's
// stack, here none.
int ProbeEntered(lua_State*)
{
    g_entered = true;
    return 0;
}
int ProbeServed(lua_State* state)
{
    lua_pushboolean(state, g_served.load());
    return 1;
}
// A light userdata is a bare pointer that Lua neither owns nor frees, so the test must keep the
// native window alive for as long as the script uses the handle.
int ProbeHost(lua_State* state)
{
    lua_pushlightuserdata(state, g_hostHandle);
    return 1;
}
int ProbeWindows(lua_State* state);
// The probe's methods work on globals and take nothing from an instance, so there is no object to
// hand out.
void* NoObject(void*)
{
    return nullptr;
}
// The row of nulls ends the table; new methods go before it. ProbeWindows is declared ahead
// because the table needs its address before its body appears.
const XLLRTObjectMethod kProbeMethods[] = {{"Entered", ProbeEntered, 0},
                                           {"Served", ProbeServed, 0},
                                           {"Host", ProbeHost, 0},
                                           {"Windows", ProbeWindows, 0},
                                           {nullptr, nullptr, 0}};
// Has static storage because the registration in SetUp is given its address, not a copy made
// there. Scripts reach it with GetObject('Test.Probe').
const XLLRTGlobalObject kProbe = {NoObject, nullptr, "Test.Probe", "Test.Probe.class", kProbeMethods, 0};

// Walks every widget of the application, not only the top-level or visible ones, so windows
// embedded in a host and windows still waiting for their deletion are found too. Qt promises no
// order for allWidgets(), so taking element 0 makes sense only where a single window exists.
std::vector<CKitWindow*> KitWindows()
{
    std::vector<CKitWindow*> windows;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* window = dynamic_cast<CKitWindow*>(widget))
            windows.push_back(window);
    return windows;
}

// How many kit windows exist (closed ones included until deleted).
int ProbeWindows(lua_State* state)
{
    lua_pushinteger(state, static_cast<lua_Integer>(KitWindows().size()));
    return 1;
}

// Returns the index-th control of type T in the order of the content's child list, which is the
// order of creation as long as nothing is raised or lowered, or null when there are fewer. Only
// direct children count, so widgets that Qt builds inside a compound control do not shift the
// indices. Subclasses of T match as well.
template <typename T> T* Find(CKitWindow* window, int index = 0)
{
    QList<T*> found = window->Content()->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
    return index < found.size() ? found[index] : nullptr;
}

// Gives each test a skin on disk, the registered probe and a timer that ends forgotten waits. Most
// tests run a package whose script leaves its findings in Lua globals, drive the Qt widgets
// directly, and then read the globals back.
class KitWidgetTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // A failure here returns from SetUp at once; googletest then skips the test's body but
        // still runs TearDown, so TearDown must cope with a timer that was never started.
        ASSERT_TRUE(WriteDefaultSkin(m_folder.Path() + "resource/"));
        // These are process-wide and outlast a test, so each test starts by clearing them.
        g_entered = false;
        g_served = false;
        // The environment is borrowed just for the registration and given back right after it.
        XL_LRT_ENV_HANDLE env = XLLRT_GetEnv(nullptr);
        XLLRT_RegisterGlobalObj(env, &kProbe);
        XLLRT_ReleaseEnv(env);
        // Whatever a test leaves waiting is closed rather than hanging the run.
        m_failSafe.setSingleShot(true);
        // The modal loops process timers as well, so this fires inside a script's ShowModal() and
        // can end it from there. A script that spins without returning to an event loop is not
        // reached by it.
        QObject::connect(&m_failSafe, &QTimer::timeout, [] { XLUE_Uninit(nullptr); });
        // In milliseconds: thirty seconds for the whole test, including every package it runs.
        m_failSafe.start(30000);
    }
    void TearDown() override
    {
        // Stopped before the base class takes things down, so that the timeout cannot fire in the
        // middle of that.
        m_failSafe.stop();
        KitTest::TearDown();
    }
    QTimer m_failSafe;
};

// The entry script waits in the outer window; a one-shot timer running in that loop opens the
// inner window and waits in a second loop. The first tick there lets the sender go, whose request
// can then only be served by the innermost loop. A later tick sees it served and ends the inner
// window with 7, after which the outer one ends with 5.
TEST_F(KitWidgetTest, NestedModalWindowsFromAnEntryScriptServeOtherThreadsSends)
{
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] {
        // Holds the request back until the inner loop has run a handler; sent earlier, it could be
        // served before any nesting exists and the test would prove less.
        WaitUntil([] { return g_entered.load(); });
        // The task runs on the UI thread while this thread waits for its result, so the 42 arrives
        // in answer only if the nested loop serves the request.
        answer = RunOnUiThread([] {
            g_served = true;
            return LRESULT(42);
        });
    });
    const int result = RunPackage("Nested",
                                  "local probe = GetObject('Test.Probe')\n"
                                  "local outer = ui.Window{title = 'outer', width = 200, height = 100}\n"
                                  "ui.SetTimer(10, function()\n"
                                  "  local inner = ui.Window{title = 'inner', parent = outer}\n"
                                  "  ui.SetTimer(10, function(id)\n"
                                  "    probe:Entered()\n"
                                  "    if probe:Served() then ui.KillTimer(id); inner:EndModal(7) end\n"
                                  "  end, true)\n"
                                  "  _G.inner = inner:ShowModal()\n"
                                  "  outer:EndModal(5)\n"
                                  "end)\n"
                                  "_G.outer = outer:ShowModal()\n");
    // Joined only after the package has returned: the sender needs the UI thread to serve it, so
    // joining earlier would leave each waiting for the other.
    sender.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(Number("inner"), 7);
    EXPECT_EQ(Number("outer"), 5);
    EXPECT_TRUE(s_errors.empty());
}

// The budget bounds each call the kit makes: an entry script waiting in a modal window is not
// charged for the handlers that run meanwhile, each of which has a budget of its own.
TEST_F(KitWidgetTest, CallsNestedInAModalWindowHaveTheirOwnBudget)
{
    // One spin takes about two instructions a round, some 300,000 in all. The entry script's own
    // two spins come to 600,000 and each tick's one to 300,000, all below the limit; charged
    // together, the six spins would be 1,800,000 and break it.
    KitSetCallBudget(1'000'000);
    const int result = RunPackage("Budget",
                                  "local function spin(n) local x = 0 for i = 1, n do x = x + i end return x end\n"
                                  "spin(150000)\n"
                                  "local w = ui.Window{}\n"
                                  "_G.ticks = 0\n"
                                  "ui.SetTimer(1, function(id)\n"
                                  "  spin(150000)\n"
                                  "  _G.ticks = _G.ticks + 1\n"
                                  "  if _G.ticks == 4 then ui.KillTimer(id); w:EndModal(1) end\n"
                                  "end, true)\n"
                                  "_G.modal = w:ShowModal()\n"
                                  "spin(150000)\n"
                                  "_G.done = true\n");
    EXPECT_EQ(result, 0);
    // The handler kills its timer and ends the modal window on the fourth tick, so exactly four
    // ticks are counted.
    EXPECT_EQ(Number("ticks"), 4);
    EXPECT_TRUE(s_errors.empty()) << Narrow(s_errors.empty() ? u"" : s_errors[0].error);
    // Reached only when the third spin, after the modal wait, was still within the entry script's
    // budget. The pop below restores the height of the Lua stack.
    lua_getglobal(m_state, "done");
    EXPECT_TRUE(lua_toboolean(m_state, -1));
    lua_pop(m_state, 1);
}

// A label shows its text as it stands, also text that looks like markup (a server's item
// description): no picture is fetched from the path an <img> names.
TEST_F(KitWidgetTest, ALabelsTextIsNeverMarkup)
{
    // Double quotes inside the markup let it stand in the single-quoted Lua strings below.
    // /dev/zero yields bytes without end, so a label that tried to load it as a picture would not
    // go unnoticed.
    const std::string markup = "<img src=\"/dev/zero\"><b>bold</b>";
    // The text enters both ways a script can give it: as an option when the label is made, and
    // through SetText afterwards.
    ASSERT_EQ(RunPackage("Label",
                         "local w = ui.Window{}\n"
                         "_G.first = w:Label{text = '" +
                             markup +
                             "'}\n"
                             "_G.second = w:Label{}\n"
                             "_G.second:SetText('" +
                             markup + "')\n"),
              0);
    std::vector<CKitWindow*> windows = KitWindows();
    ASSERT_EQ(windows.size(), 1u);
    // Index 0 is the label made with its text, index 1 the one that got it through SetText.
    for (int i = 0; i < 2; ++i) {
        auto* label = Find<QLabel>(windows[0], i);
        ASSERT_NE(label, nullptr);
        // A QLabel starts out as Qt::AutoText, which guesses from the content whether a text is
        // rich; the kit has to set the plain format itself.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), QString::fromStdString(markup));
        EXPECT_LT(label->sizeHint().height(), 100) << "laid out as one line of text";
    }
}

// Runs texts and events through every kind of input control in both directions: options go in from
// the script, Qt signals are raised by hand as a user's action would raise them, handlers leave
// their arguments in globals, and getters read the state back. Scripts count rows from 1 and use 0
// for none, while Qt counts from 0.
TEST_F(KitWidgetTest, ControlsCarryUtf8TextsAndEventsToScripts)
{
    // The u8 prefix on the first piece applies to the whole run of adjacent literals, so the
    // complete script is UTF-8.
    ASSERT_EQ(
        RunPackage(
            "Controls",
            u8"w = ui.Window{title = '登录', width = 300, height = 200}\n"
            "_G.w = w\n"
            "_G.name = w:Edit{x = 10, y = 10, w = 120, h = 22, text = '玩家', limit = 6,\n"
            "  onchange = function(t) _G.changed = t end}\n"
            "_G.pwd = w:Edit{x = 10, y = 40, w = 120, h = 22, password = true}\n"
            "_G.keep = w:CheckBox{x = 10, y = 70, text = '记住', checked = true,\n"
            "  onclick = function(on) _G.kept = on end}\n"
            "_G.area = w:ComboBox{x = 10, y = 100, items = {'一区', '二区'}, selected = 2,\n"
            "  onselect = function(i, t) _G.picked = i .. t end}\n"
            "_G.list = w:List{x = 150, y = 10, w = 100, h = 60, items = {'a', 'b'},\n"
            "  ondblclick = function(i) _G.dbl = i end}\n"
            "_G.bar = w:Progress{x = 150, y = 80, w = 100, h = 12, max = 10, value = 3}\n"
            "w:Button{x = 10, y = 150, text = '确定', onclick = function() _G.clicks = (_G.clicks or 0) + 1 end}\n"
            "w:Show()\n"),
        0);
    std::vector<CKitWindow*> windows = KitWindows();
    ASSERT_EQ(windows.size(), 1u);
    CKitWindow* window = windows[0];
    EXPECT_EQ(window->Title(), QString::fromUtf8(u8"登录"));
    // The edits are told apart by their order in the script: the name was made first, the password
    // second.
    auto* name = Find<QLineEdit>(window, 0);
    auto* pwd = Find<QLineEdit>(window, 1);
    ASSERT_TRUE(name && pwd);
    EXPECT_EQ(name->text(), QString::fromUtf8(u8"玩家"));
    EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
    // The limit counts GBK bytes: two Chinese characters and two letters fill six.
    name->setText(QString::fromUtf8(u8"玩家ab"));
    // Two bytes for each Chinese character and one for each letter make seven, one over the limit.
    // validate() takes its text and position by non-const reference, hence the named variables.
    QString tooLong = QString::fromUtf8(u8"玩家abc");
    int position = 0;
    EXPECT_EQ(name->validator()->validate(tooLong, position), QValidator::Invalid);
    // Four characters are eight GBK bytes; a text set by a script is cut to the limit, not
    // refused, so three characters stay.
    luaL_dostring(m_state, U8(u8"_G.name:SetText('一二三四')").c_str());
    EXPECT_EQ(name->text(), QString::fromUtf8(u8"一二三"));
    // Qt emits textEdited for a user's typing but not for setText, so the test emits it. The
    // handler gets the text the signal carries: the edit itself still holds the three characters,
    // as the last check of this test shows.
    Q_EMIT name->textEdited(QString::fromUtf8(u8"一"));
    EXPECT_EQ(Text("changed"), U8(u8"一"));

    // The box was made checked, so the click turns it off and the handler gets false.
    Find<QCheckBox>(window)->click();
    lua_getglobal(m_state, "kept");
    // A missing global is nil, which also converts to false; asking for a boolean first proves
    // that the handler ran.
    EXPECT_TRUE(lua_isboolean(m_state, -1) && !lua_toboolean(m_state, -1));
    lua_pop(m_state, 1);
    auto* combo = Find<QComboBox>(window);
    // The script's selected = 2 is Qt's index 1.
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
    // emitted here. Index 0 reaches the script as 1 together with the item's text.
    Q_EMIT combo->activated(0);
    EXPECT_EQ(Text("picked"), U8(u8"1一区"));
    auto* list = Find<QListWidget>(window);
    // Row 1 in Qt is the script's row 2.
    Q_EMIT list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(Number("dbl"), 2);
    // A current row is no choice (a list makes its first row current when it takes the focus):
    // only a selected item is one.
    luaL_dostring(m_state, "_G.list:On('onselect', function(i, t) _G.chose = i .. t end)");
    // NoUpdate moves the current row without touching the selection, which is the state a list is
    // in after merely taking the focus.
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    luaL_dostring(m_state, "_G.sel = _G.list:GetSel()");
    EXPECT_EQ(Number("sel"), 0);
    EXPECT_EQ(Text("chose"), "");
    // Selecting row 1 is a choice: it reaches onselect as 2 and 'b', joined to "2b".
    list->item(1)->setSelected(true);
    luaL_dostring(m_state, "_G.sel = _G.list:GetSel()");
    EXPECT_EQ(Number("sel"), 2);
    EXPECT_EQ(Text("chose"), "2b");
    // Zero clears the selection, and GetSel then reports 0 again.
    luaL_dostring(m_state, "_G.list:SetSel(0) _G.sel = _G.list:GetSel()");
    EXPECT_EQ(Number("sel"), 0);
    // A selection made by the script itself fires onselect just as the user's does, so the handler
    // replaces "2b" with "1a".
    luaL_dostring(m_state, "_G.list:SetSel(1) _G.sel = _G.list:GetSel()");
    EXPECT_EQ(Number("sel"), 1);
    EXPECT_EQ(Text("chose"), "1a");
    EXPECT_EQ(Find<QProgressBar>(window)->value(), 3);
    Find<QPushButton>(window)->click();
    Find<QPushButton>(window)->click();
    EXPECT_EQ(Number("clicks"), 2);

    // Reads back through the getters what the steps above left: the cut name, the box switched
    // off, the combo's first row, two list items and the window's title.
    luaL_dostring(m_state,
                  "_G.got = _G.name:GetText() .. '|' .. tostring(_G.keep:GetChecked()) .. '|' ..\n"
                  "  _G.area:GetSel() .. _G.area:GetText() .. '|' .. _G.list:GetCount() .. '|' ..\n"
                  "  _G.w:GetText()");
    EXPECT_EQ(Text("got"), U8(u8"一二三|false|1一区|2|登录"));
    EXPECT_TRUE(s_errors.empty());
}

// An edit's limit keeps the longest start of a text whose GBK form fits, ending on a whole
// character, whether the text comes before the limit or after it; the cut converts the text a
// few times, not once for every character it cuts.
TEST_F(KitWidgetTest, AnEditsLimitCutsItsTextOnceAtAWholeCharacter)
{
    // Each text is cut to a start, with nothing later pulled forward. With 玩家ab and a limit of 3,
    // 玩 takes two bytes and 家 would make four, so only 玩 stays although an 'a' would still fit. In
    // a😀b with 2, the letter and the one "?" fill the limit; the emoji is kept whole even though
    // it is two UTF-16 units.
    const struct {
        const char8_t* text;
        int limit;
        const char8_t* kept;
    } cases[] = {
        {u8"abcdef", 4, u8"abcd"},  {u8"玩家ab", 3, u8"玩"},  // two bytes a Chinese character: none cut in half
        {u8"玩家ab", 5, u8"玩家a"}, {u8"a😀b", 2, u8"a😀"},  // a character GBK lacks becomes one "?"
        {u8"€한xy", 3, u8"€한x"},  // the euro sign is one byte
        {u8"短", 8, u8"短"},
    };
    for (const auto& c : cases) {
        const std::string text = U8(c.text);
        const std::string limit = std::to_string(c.limit);
        // The case's index, taken as the distance of the reference from the start of the array,
        // makes each package name unique even where limits and lengths coincide.
        ASSERT_EQ(RunPackage("Cut" + limit + std::to_string(text.size()) + std::to_string(&c - cases),
                             "local w = ui.Window{}\n"
                             "local set = w:Edit{limit = " +
                                 limit +
                                 "}\n"
                                 "set:SetText('" +
                                 text +
                                 "')\n"
                                 "local limited = w:Edit{text = '" +
                                 text +
                                 "'}\n"
                                 "limited:SetLimit(" +
                                 limit +
                                 ")\n"
                                 "_G.set, _G.limited = set:GetText(), limited:GetText()\n"),
                  0);
        EXPECT_EQ(Text("set"), U8(c.kept)) << text << " " << c.limit;
        EXPECT_EQ(Text("limited"), U8(c.kept)) << text << " " << c.limit;
    }
    // Closes the windows the cases left open, so that the check for a single window near the end
    // holds.
    XLUE_Uninit(nullptr);
    // The edit and the long text are kept in globals so that the chunk below can use them, leaving
    // the loading of the package out of the count.
    ASSERT_EQ(RunPackage("Long",
                         "_G.edit = ui.Window{}:Edit{limit = 1}\n"
                         "_G.long = string.rep('a', 65536)\n"),
              0);
    // Only the difference matters, as the counter has been running since the process started.
    const long before = g_conversions;
    // First the long text meets a limit already set, then a limit meets the long text already
    // there; both cuts go from 65,536 characters to one.
    ASSERT_EQ(luaL_dostring(m_state,
                            "_G.edit:SetText(_G.long) _G.set = _G.edit:GetText()\n"
                            "_G.edit:SetLimit(0) _G.edit:SetText(_G.long) _G.edit:SetLimit(1)\n"
                            "_G.limited = _G.edit:GetText()"),
              0);
    // Removing the characters one at a time with a conversion each would take tens of thousands of
    // calls for each cut; the bound leaves room for the few conversions that setting and reading a
    // text need.
    EXPECT_LT(g_conversions - before, 100);
    EXPECT_EQ(Text("set"), "a");
    EXPECT_EQ(Text("limited"), "a");
    // A limit set again and again replaces the one before.
    ASSERT_EQ(luaL_dostring(m_state, "for i = 1, 1000 do _G.edit:SetLimit(i % 7) end"), 0);
    ASSERT_EQ(KitWindows().size(), 1u);
    auto* edit = Find<QLineEdit>(KitWindows()[0]);
    ASSERT_NE(edit, nullptr);
    // The loop ends with 1000 % 7, a limit of 6, and one validator belonging to it. Replaced ones
    // left as children of the edit would pile up here.
    EXPECT_EQ(edit->findChildren<QValidator*>().size(), 1);
}

// Without a third argument a timer fires once; with true it repeats until killed. The repeating
// one is killed from inside its own handler on the third tick.
TEST_F(KitWidgetTest, TimersFireOnceOrUntilKilled)
{
    ASSERT_EQ(RunPackage("Timers",
                         "_G.once, _G.many = 0, 0\n"
                         "ui.SetTimer(1, function() _G.once = _G.once + 1 end)\n"
                         "ui.SetTimer(1, function(id) _G.many = _G.many + 1\n"
                         "  if _G.many == 3 then _G.killed = ui.KillTimer(id) end end, true)\n"
                         "_G.unknown = ui.KillTimer(999)\n"),
              0);
    // Waits for both timers, as the order in which they fire is not fixed.
    EXPECT_TRUE(PumpUntil([&] { return Number("many") >= 3 && Number("once") >= 1; }));
    // Both timers have a one-millisecond interval, so one still running would fire again many
    // times in this span and spoil the counts below.
    PumpFor(50);
    EXPECT_EQ(Number("once"), 1);
    EXPECT_EQ(Number("many"), 3);
    // Pushed in this order, killed lies at -2 and unknown at -1.
    lua_getglobal(m_state, "killed");
    lua_getglobal(m_state, "unknown");
    EXPECT_TRUE(lua_toboolean(m_state, -2));
    EXPECT_FALSE(lua_toboolean(m_state, -1));
    lua_pop(m_state, 2);
}

// An event whose arguments do not fit in a state filled to its cap fails as its function would:
// the error goes to the error handler and the state goes on.
TEST_F(KitWidgetTest, AnEventAtTheMemoryCapFailsAsAScriptError)
{
    ASSERT_EQ(RunPackage("Cap",
                         "local w = ui.Window{}\n"
                         "w:Edit{onchange = function(t) _G.got = #t end}\n"),
              0);
    auto* edit = Find<QLineEdit>(KitWindows()[0]);
    // Turned into a Lua string this needs over 4 KB, so it cannot fit while the room left is
    // small.
    const QString text(4096, QChar('z'));
    // Grows by 64 bytes a round until the handler succeeds, so the memory runs out at a different
    // point of the event's delivery as the rounds go on. The upper bound keeps the loop finite
    // should no event ever get through.
    size_t slack = 0;
    for (; slack < 64 * 1024 && Number("got") == 0; slack += 64) {
        CapMemory(slack);
        Q_EMIT edit->textEdited(text);
        // Lifted at once, so that the loop's condition, which reads a global from the same state,
        // does not run under the cap.
        RestoreMemoryCap();
    }
    // The last event got through whole, in the same state in which the earlier ones had failed.
    EXPECT_EQ(Number("got"), 4096);
    ASSERT_FALSE(s_errors.empty()) << "the first events did not fit";
    // Wherever the memory ran out, the report has to name the event and give Lua's own
    // out-of-memory message.
    for (const ScriptError& error : s_errors) {
        EXPECT_EQ(Narrow(error.extra), "onchange");
        EXPECT_NE(Narrow(error.error).find("not enough memory"), std::string::npos) << Narrow(error.error);
    }
}

TEST_F(KitWidgetTest, EventErrorsGoToTheErrorHandlerWithTheEventName)
{
    // Both handlers raise on purpose. The package itself succeeds, since errors in later events
    // are not the entry script's.
    ASSERT_EQ(RunPackage("Errors",
                         "local w = ui.Window{}\n"
                         "w:Button{text = 'x', onclick = function() error('click broke') end}\n"
                         "ui.SetTimer(1, function() error('timer broke') end)\n"),
              0);
    // Waiting for the timer's error before clicking fixes the order of the reports: the timer's
    // first, the click's second.
    ASSERT_TRUE(PumpUntil([] { return !s_errors.empty(); }));
    Find<QPushButton>(KitWindows()[0])->click();
    // The timer is a one-shot, so no further error can add itself.
    ASSERT_EQ(s_errors.size(), 2u);
    EXPECT_EQ(Narrow(s_errors[0].extra), "timer");
    EXPECT_NE(Narrow(s_errors[0].error).find("timer broke"), std::string::npos);
    EXPECT_EQ(Narrow(s_errors[1].extra), "onclick");
    EXPECT_NE(Narrow(s_errors[1].error).find("click broke"), std::string::npos);
    EXPECT_NE(Narrow(s_errors[1].stack).find("stack traceback:"), std::string::npos);
}

TEST_F(KitWidgetTest, CloseHandlerMayKeepTheWindowAndClosedControlsDoNothing)
{
    // The window, the edit and the refuse switch are globals because chunks run after the package
    // use them.
    ASSERT_EQ(RunPackage("Close",
                         "_G.refuse = true\n"
                         "_G.w = ui.Window{onclose = function() _G.asked = (_G.asked or 0) + 1\n"
                         "  if _G.refuse then return false end end}\n"
                         "_G.e = _G.w:Edit{}\n"
                         "_G.w:Show()\n"),
              0);
    CKitWindow* window = KitWindows()[0];
    // A QPointer turns null when its object is deleted, so the test can ask about the window
    // without touching freed memory.
    QPointer<CKitWindow> alive(window);
    window->RequestClose();
    // Carries out pending deleteLater() calls now, without running an event loop; without this,
    // the window could look alive merely because its deletion had not come round yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive);
    luaL_dostring(m_state, "_G.refuse = false");
    // With refuse false the handler returns nothing, and only an explicit false keeps the window,
    // so this time it closes.
    window->RequestClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    // The handler was asked both times, also when it did not object.
    EXPECT_EQ(Number("asked"), 2);
    // Setting and reading the text of an edit whose window is gone raises no error; IsAlive() is
    // how a script can tell.
    EXPECT_EQ(luaL_dostring(m_state, "_G.e:SetText('x'); _G.alive = _G.e:IsAlive(); _G.t = _G.e:GetText()"), 0);
    lua_getglobal(m_state, "alive");
    EXPECT_FALSE(lua_toboolean(m_state, -1));
    lua_pop(m_state, 1);
}

// A handler waits in a modal window in which a timer closes the handler's own window. The window
// must outlive every C++ frame under the handler (the close box's request, the creation of a
// control, the list's selection, the edit's Enter): it is dead to scripts at once and deleted
// once the handler has returned.
TEST_F(KitWidgetTest, AWindowClosedUnderAWaitingHandlerIsDeletedAfterIt)
{
    // Shared start of each case's script. The timer of 0 closes the target while the handler waits
    // in the other window's loop, and the one of 20 ends that loop. If the target still exists,
    // the count is then one more than before, for the other window; had it been deleted, the two
    // would cancel out. The flag done is set last, after all the findings.
    const char* const kCloseInModal = "local probe = GetObject('Test.Probe')\n"
                                      "function CloseInModal(target)\n"
                                      "  local before = probe:Windows()\n"
                                      "  local other = ui.Window{}\n"
                                      "  ui.SetTimer(0, function() target:Close() end)\n"
                                      "  ui.SetTimer(20, function() other:EndModal(1) end)\n"
                                      "  other:ShowModal()\n"
                                      "  _G.kept = probe:Windows() == before + 1\n"
                                      "  _G.dead = not target:IsAlive()\n"
                                      "  other:Close()\n"
                                      "  _G.done = 1\n"
                                      "end\n";
    // One way of getting a handler under C++ frames: a script appended to the shared start, and a
    // trigger for events that have to come from Qt.
    struct Case {
        const char* name;
        const char* script;
        std::function<void(CKitWindow*)> trigger;  // null: the script triggers itself
    };
    // In the options case the __index function runs while the label is being made, so the window
    // closes in the middle of a creation; once keeps the later option lookups from doing it again,
    // and the label that comes out must be dead as well. The list case selects from a timer, so
    // its handler runs under SetSel.
    const Case cases[] = {
        {"CloseHandler",
         "_G.w = ui.Window{onclose = function() CloseInModal(_G.w) return true end}\n"
         "_G.w:Show()\n",
         [](CKitWindow* window) {
             // The close box is a direct child of the window, while a script's controls sit in its
             // content, so this search cannot hit one of those.
             window->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)->click();
         }},
        {"OptionsTable",
         "_G.w = ui.Window{}\n"
         "local once = false\n"
         "local c = _G.w:Label(setmetatable({}, {__index = function(t, k)\n"
         "  if not once then once = true CloseInModal(_G.w) end end}))\n"
         "_G.dead = _G.dead and not c:IsAlive()\n",
         nullptr},
        {"ListSelection",
         "_G.w = ui.Window{}\n"
         "local l = _G.w:List{items = {'a', 'b'}, onselect = function() CloseInModal(_G.w) end}\n"
         "ui.SetTimer(1, function() l:SetSel(2) end)\n",
         nullptr},
        {"EditEnter",
         "_G.w = ui.Window{}\n"
         "_G.w:Edit{onenter = function() CloseInModal(_G.w) end}\n",
         [](CKitWindow* window) {
             // sendEvent delivers the key directly, with no need for focus, and returns only when
             // the handler has; the whole modal wait therefore runs on top of Qt's key handling.
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(Find<QLineEdit>(window), &press);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_EQ(RunPackage(test.name, std::string(kCloseInModal) + test.script), 0);
        if (test.trigger) {
            // The modal window is opened only by the handler, so before the trigger the case's own
            // window is the only one.
            ASSERT_EQ(KitWindows().size(), 1u);
            test.trigger(KitWindows()[0]);
        }
        // Where a trigger was called or the options table did the work, this holds at once; the
        // list case still needs its timer to be pumped.
        ASSERT_TRUE(PumpUntil([&] { return Number("done") == 1; }));
        lua_getglobal(m_state, "kept");
        lua_getglobal(m_state, "dead");
        EXPECT_TRUE(lua_toboolean(m_state, -2)) << "deleted while the handler waited";
        EXPECT_TRUE(lua_toboolean(m_state, -1)) << "alive to scripts once closed";
        lua_pop(m_state, 2);
        // The handler's frames are gone by now, so the postponed deletion may take place and has
        // to leave nothing behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(KitWindows().empty()) << "deleted once the handler returned";
        EXPECT_TRUE(s_errors.empty()) << Narrow(s_errors.empty() ? u"" : s_errors[0].error);
        // Ends what the case still has running before the next package starts.
        XLUE_Uninit(nullptr);
        // The cases share one Lua state: a done left at 1 would end the next case's wait before
        // its handler had run.
        luaL_dostring(m_state, "_G.done, _G.kept, _G.dead = nil");
    }
}

TEST_F(KitWidgetTest, TheCaptionsCloseBoxAsksTheCloseHandler)
{
    ASSERT_EQ(RunPackage("CloseBox",
                         "_G.w = ui.Window{onclose = function() _G.asked = (_G.asked or 0) + 1\n"
                         "  return false end}\n"
                         "_G.w:Show()\n"),
              0);
    CKitWindow* window = KitWindows()[0];
    // Searched among the window's own children, beside the content, so only the frame's button can
    // be found.
    QAbstractButton* closeBox = window->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(closeBox, nullptr);
    EXPECT_GE(closeBox->x(), window->width() / 2) << "the box sits at the caption's right end";
    // The click runs the handler before it returns, so the count can be checked right after it.
    closeBox->click();
    EXPECT_EQ(Number("asked"), 1);
    EXPECT_TRUE(window->isVisible()) << "the handler kept the window";
}

// A call that fails (a bad argument, a raising option, the state at its memory cap) unwinds
// without C++ destructors: it must leave no copy of a text behind. Each case fails 200 times
// with a text cut to 64 KB (so that the kit's copy of it is no string the state holds already).
TEST_F(KitWidgetTest, FailingCallsLeaveNoCopiesOfTheirTexts)
{
    // Leaves 16 KB above what the state uses now, too little for the 64 KB text a getter has to
    // push, so the call fails for want of memory while it is at work.
    lua_register(m_state, "cap", [](lua_State* state) {
        LuaSandbox::StateData* data = LuaSandbox::DataOf(state);
        data->limit = data->used + 16 * 1024;
        return 0;
    });
    // Runs after pcall has caught the failure, so the loop goes on with the ordinary limit and the
    // next round can start.
    lua_register(m_state, "uncap", [](lua_State* state) {
        LuaSandbox::DataOf(state)->limit = LuaSandbox::kDefaultMemoryLimit;
        return 0;
    });
    // Each entry becomes the body of a loop. The boxes' case passes a table where flags belong;
    // the option cases find the text in the table itself but raise once 'wrap' or 'width' is
    // looked up; the last two fail for lack of memory.
    const struct {
        const char* name;
        const char* failing;  // a call with the text t that fails
    } cases[] = {
        {"BoxFlags", "pcall(ui.MessageBox, t, t, {})"},
        {"LabelOption", "pcall(w.Label, w, setmetatable({text = t}, {__index = raising}))"},
        {"WindowOption", "pcall(ui.Window, setmetatable({title = t}, {__index = raising}))"},
        {"TextAtTheCap", "cap() pcall(label.GetText, label) uncap()"},
        {"ItemAtTheCap", "cap() pcall(list.GetItem, list, 1) uncap()"},
    };
    // glibc counts blocks from its arenas in uordblks and blocks it maps directly in hblkhd; large
    // texts may be in either, so both are added.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    for (const auto& c : cases) {
        const size_t before = heapInUse();
        // At 70,000 characters the text is longer than the 65,536 the kit keeps, so the kit's copy
        // differs from the string the script holds.
        ASSERT_EQ(RunPackage(c.name,
                             std::string("local t = string.rep('x', 70000)\n"
                                         "local function raising(_, key)\n"
                                         "  if key == 'wrap' or key == 'width' then error('no') end\n"
                                         "end\n"
                                         "local w = ui.Window{}\n"
                                         "local label = w:Label{text = t}\n"
                                         "local list = w:List{items = {t}}\n"
                                         "for i = 1, 200 do ") +
                                 c.failing + " end\n"),
                  0)
            << c.name;
        // The order matters: shutting down lets go of the windows and functions, the deferred
        // deletions free the widgets, and the collection frees what Lua no longer refers to. What
        // is still in use afterwards was left behind by the failing calls.
        XLUE_Uninit(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lua_gc(m_state, LUA_GCCOLLECT, 0);
        const size_t after = heapInUse();
        // One 64 KB copy left by each of the 200 calls would add 12.5 MB, well above these 8 MB,
        // while the ordinary noise of the heap stays below them. The subtraction in the message is
        // evaluated only on failure, when after is the larger value.
        EXPECT_LT(after, before + 8 * 1024 * 1024) << c.name << " grew by " << (after - before) / 1024 << " KB";
    }
    EXPECT_TRUE(s_errors.empty());
}

TEST_F(KitWidgetTest, ScriptMessageBoxesShowGbkAndAnswer)
{
    // The script is UTF-8, while the expected texts below are plain literals in the program's own
    // narrow encoding; they match only if the kit converted them on the way to the box.
    ASSERT_EQ(RunPackage("Box", u8"_G.answer = ui.MessageBox('确定退出吗？', '提示', 1)"), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "确定退出吗？");
    EXPECT_EQ(m_boxes[0].caption, "提示");
    EXPECT_EQ(Number("answer"), IDOK);
}

// A script's box in the skin's frame, as the kit's windows: no window-manager frame, its own
// caption (not the program's name), the text and the button inside the content; shot over the
// find-player window a script opens, for people to look at.
TEST_F(KitWidgetTest, ScriptBoxesWearTheSkinsFrameAndTheirCaption)
{
    // Without the override the kit opens its own box and waits in it, instead of having the call
    // noted in m_boxes.
    SetMessageBoxOverride(nullptr);
    const std::string shots = (QCoreApplication::applicationDirPath() + "/../shots/kit/").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(shots)));
    bool checked = false;
    // ui.MessageBox does not return until the box is answered, so the checks have to run from a
    // timer inside its loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CKitWindow* box = nullptr;
        CKitWindow* finder = nullptr;
        for (CKitWindow* window : KitWindows())
            if (window->isVisible())
                (window->objectName() == "kitMessageBox" ? box : finder) = window;
        // Ticks that come before the box is shown do nothing; the flag keeps the checks to a
        // single run.
        if (!box || checked)
            return;
        checked = true;
        poll.stop();
        if (finder) {
            EXPECT_TRUE(finder->grab().toImage().save(QString::fromStdString(shots + "find-player-card.png")));
        }
        EXPECT_TRUE(box->grab().toImage().save(QString::fromStdString(shots + "find-player-result.png")));
        EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(box->Title(), QString::fromUtf8(u8"找人"));
        // Controls are placed in the content's coordinates, so its own rectangle, starting at 0,0,
        // is the one to compare with.
        const QRect content = box->Content()->rect();
        for (QWidget* control : box->Content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(content.contains(control->geometry())) << control->metaObject()->className();
        auto* text = Find<QLabel>(box);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->text().contains(QString::fromUtf8(u8"井字棋")));
        // heightForWidth gives the height the wrapped text needs at the label's present width; a
        // lower label would hide its last lines.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the text cut";
        auto* ok = Find<QPushButton>(box);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QString::fromUtf8(u8"确定"));
        EXPECT_GE(ok->width(), ok->fontMetrics().horizontalAdvance(ok->text()));
        // Answers the box and so lets the script go on. If an assertion above returns early, the
        // box stays open until the fixture's timeout closes it.
        ok->click();
    });
    poll.start(20);
    ASSERT_EQ(RunPackage("Find",
                         u8"local w = ui.Window{title = '找人', width = 300, height = 130}\n"
                         "w:Label{text = '请输入要找的玩家的数字账号：', x = 16, y = 14, w = 270, h = 22}\n"
                         "w:Edit{limit = 10, x = 16, y = 42, w = 268, h = 24, text = '10002'}\n"
                         "w:Button{text = '查找', x = 112, y = 90, w = 80, h = 28}\n"
                         "w:Button{text = '取消', x = 204, y = 90, w = 80, h = 28}\n"
                         "w:Show()\n"
                         "_G.answer = ui.MessageBox('玩家 10002：游戏中\\n井字棋 快乐房 第3桌', '找人', 0)\n"
                         "w:Close()\n"),
              0);
    // Without this, a box that never appeared would leave every check in the timer unrun and
    // unnoticed.
    EXPECT_TRUE(checked);
    EXPECT_EQ(Number("answer"), IDOK);
    EXPECT_TRUE(m_boxes.empty()) << "the system's box";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed windows go
    EXPECT_TRUE(KitWindows().empty());
}

// A program that must end ends an open script box as it ends the scripts' windows: nothing is
// taken as confirmed.
TEST_F(KitWidgetTest, EndingTheModalLoopsEndsAnOpenScriptBoxUnanswered)
{
    SetMessageBoxOverride(nullptr);
    // Armed before the package runs, because the script is stuck in the box by the time it fires;
    // the box's own loop delivers it.
    QTimer::singleShot(100, [] { KitEndModalLoops(); });
    ASSERT_EQ(RunPackage("Ending", u8"_G.answer = ui.MessageBox('确定退出吗？', '提示', 1)"), 0);
    // The call returns as if the user had cancelled, so a script that asks for IDOK does not go
    // ahead.
    EXPECT_EQ(Number("answer"), IDCANCEL);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(KitWindows().empty());
}

TEST_F(KitWidgetTest, ImagesComeFromInsideTheirPackageOnly)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_folder.Path() + "XAR/Pics/res")));
    ASSERT_TRUE(picture.save(QString::fromStdString(m_folder.Path() + "XAR/Pics/res/logo.png")));
    // A real, readable picture two folders above the package: XAR/Pics/../../secret.png leads
    // exactly here. Only a check of the path, not a missing file, can keep it from being shown.
    ASSERT_TRUE(picture.save(QString::fromStdString(m_folder.Path() + "secret.png")));
    ASSERT_EQ(RunPackage("Pics",
                         "local w = ui.Window{width = 40, height = 40}\n"
                         "w:Image{w = 8, h = 6, file = 'res/logo.png'}\n"
                         "w:Image{x = 10, w = 8, h = 6, file = '../../secret.png'}\n"),
              0);
    CKitWindow* window = KitWindows()[0];
    QList<QWidget*> images = window->Content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Both controls exist: a refused path leaves an image control without its picture and does not
    // fail the script.
    ASSERT_EQ(images.size(), 2);
    QImage inside = images[0]->grab().toImage();
    QImage outside = images[1]->grab().toImage();
    // The point lies within the 4 by 3 picture as well as within the 8 by 6 control, so it is red
    // whether or not the picture is stretched.
    EXPECT_EQ(QColor(inside.pixel(2, 2)), QColor(Qt::red));
    EXPECT_NE(QColor(outside.pixel(2, 2)), QColor(Qt::red));
}

// What a package makes outside the state's memory is bounded: pictures shown (their decoding
// charged to the budget), timers running, functions kept only for the events a control fires.
TEST_F(KitWidgetTest, PicturesTimersAndHandlersAPackageMakesAreBounded)
{
    QImage big(2048, 2048, QImage::Format_RGB32);  // 16 MB decoded
    big.fill(Qt::blue);
    // The scripts set made after each success, so it holds the count reached before the failing
    // call: the 17th picture and the 1001st timer are refused. The decoding case has a budget of
    // one million against a picture of over four million pixels. The timers' long interval keeps
    // any of them from firing during the test.
    const struct {
        const char* name;
        int64_t budget;
        const char* script;  // counts what it made in _G.made
        const char* errorPart;
        int made;
    } cases[] = {
        {"Pictures", kKitCallBudget,
         "local w = ui.Window{}\n"
         "for i = 1, 40 do w:Image{file = 'big.png'} _G.made = i end\n",
         "too many pictures shown", 16},
        {"Decoding", 1'000'000,
         "local w = ui.Window{}\n"
         "local image = w:Image{}\n"
         "_G.made = 1\n"
         "image:SetImage('big.png')\n",
         "instruction budget exhausted", 1},
        {"Timers", kKitCallBudget, "for i = 1, 2000 do ui.SetTimer(1000000, function() end) _G.made = i end\n",
         "too many timers", 1000},
        {"LabelEvent", kKitCallBudget,
         "local w = ui.Window{}\n"
         "w:Button{}:On('onclick', function() end)\n"
         "_G.made = 1\n"
         "w:Label{}:On('onclick', function() end)\n",
         "this control has no event 'onclick'", 1},
        {"MisspeltEvent", kKitCallBudget, "ui.Window{}:Edit{}:On('onentr', function() end)\n",
         "this control has no event 'onentr'", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QString::fromStdString(m_folder.Path() + "XAR/" + c.name);
        // Images are loaded only from inside their own package, so each case gets its own copy of
        // the picture.
        ASSERT_TRUE(QDir().mkpath(folder) && big.save(folder + "/big.png"));
        KitSetCallBudget(c.budget);
        // The list of errors is shared between the cases; cleared here, it must hold exactly the
        // one this case causes.
        s_errors.clear();
        EXPECT_NE(RunPackage(c.name, c.script), 0);
        EXPECT_EQ(s_errors.size(), 1u);
        const std::string error = s_errors.empty() ? std::string() : Narrow(s_errors[0].error);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(Number("made"), c.made);
        // The small budget of the decoding case must not carry over to what runs next.
        KitSetCallBudget(kKitCallBudget);
        // Closes the case's windows and timers, so that the next case does not start with part of
        // a limit used up.
        XLUE_Uninit(nullptr);
        // The misspelt event's script does not set made and expects 0, which an earlier case's
        // value would spoil.
        luaL_dostring(m_state, "_G.made = nil");
    }
}

// Script numbers beyond what Qt's geometry takes are cut to its bounds (no overflow, which the
// undefined-behaviour sanitizer catches), and a pattern that backtracks without end fails.
TEST_F(KitWidgetTest, HostileNumbersAndPatternsFromAPackageStayBounded)
{
    // The values go past the range of int (2^40), past 64 bits (2^63, 1e300) and outside the
    // numbers altogether (0/0 is NaN). Converting such a double straight to an integer is
    // undefined in C++, so they have to be bounded before the conversion.
    ASSERT_EQ(RunPackage("Huge",
                         "local w = ui.Window{width = 2^31 - 1, height = 2^40, x = -2^31, y = 1e300}\n"
                         "local c = w:Label{x = 2^31 - 1, y = -2^31, w = 2^31 - 1, h = 0/0, text = 'x'}\n"
                         "w:SetSize(-1e300, 2^53)\n"
                         "c:Move(2^31 - 1, 2^31 - 1, 2^31 - 1, 2^31 - 1)\n"
                         "w:ComboBox{items = {'a'}, selected = -2^31}\n"
                         "w:Progress{min = -2^31, max = 2^31, value = 2^63}\n"
                         "w:Show()\n"),
              0);
    std::vector<CKitWindow*> windows = KitWindows();
    ASSERT_EQ(windows.size(), 1u);
    // QWIDGETSIZE_MAX is the largest size Qt allows a widget, 16,777,215.
    EXPECT_LE(windows[0]->Content()->width(), QWIDGETSIZE_MAX);
    // value(0) gives null for an empty list where an index would be out of range, and the
    // assertion below then reports it.
    QWidget* label = windows[0]->Content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->x(), QWIDGETSIZE_MAX);

    // The deadline is stretched under a sanitizer, which slows all code down.
    EventDeadline bound(20000 * kSanitizerSlowdown);
    // Forty a* can share out forty letters in a vast number of ways, and with no b to end on a
    // matcher would try them all. The package has to end with an error within the deadline; a
    // plain "not found" would return 0.
    EXPECT_NE(RunPackage("Pattern", "string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')\n"), 0);
    EXPECT_FALSE(bound.Passed());

    // What scripts make is counted: controls, items and texts have their bounds.
    ASSERT_EQ(RunPackage("Long",
                         "local w = ui.Window{}\n"
                         "_G.list = w:List{items = {}}\n"
                         "_G.label = w:Label{text = string.rep('x', 1000000)}\n"
                         "_G.items = pcall(function() for i = 1, 20000 do _G.list:AddItem('i') end end)\n"
                         "_G.count = _G.list:GetCount()\n"
                         "_G.length = #_G.label:GetText()\n"),
              0);
    // The pcall in the script catches the refusal of the 10,001st item, so the package succeeds
    // and the list keeps what it had.
    EXPECT_EQ(Number("count"), 10000);
    // The million characters are cut to the kit's bound without an error, unlike the items.
    EXPECT_EQ(Number("length"), 64 * 1024);
    // Here nothing catches the error when the labels become too many, so the package itself fails.
    EXPECT_NE(RunPackage("Many", "local w = ui.Window{} for i = 1, 20000 do w:Label{text = 'x'} end\n"), 0);
}

TEST_F(KitWidgetTest, AWindowCanFillANativeWindow)
{
    CRecorderWnd host;
    ASSERT_TRUE(host.CreateTop(CRect(0, 0, 240, 160), WS_VISIBLE));
    // Stored before the package runs, since its script asks the probe for the handle while making
    // the window.
    g_hostHandle = host.GetSafeHwnd();
    ASSERT_EQ(RunPackage("Embedded",
                         "local w = ui.Window{host = GetObject('Test.Probe'):Host()}\n"
                         "w:Label{text = 'inside'}\n"
                         "w:Show()\n"),
              0);
    std::vector<CKitWindow*> windows = KitWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->parentWidget(), host.GetWidget());
    // The script gives no size, so the 240 by 160 host decides it.
    EXPECT_EQ(windows[0]->size(), host.GetWidget()->size());
    // The kit's window is a child of the host's widget, and a Qt parent deletes its children; the
    // kit therefore lets go of its window before the host is destroyed.
    XLUE_Uninit(nullptr);
    EXPECT_TRUE(KitWindows().empty());
    host.DestroyWindow();
}

TEST_F(KitWidgetTest, ShutDownClosesWindowsAndTimersAndReleasesTheirFunctions)
{
    // A table with weak values does not keep the functions alive. Once the package has returned,
    // its locals are gone as well, so only the button and the timer still hold them. The timer's
    // long interval means it is still pending at the shutdown.
    ASSERT_EQ(RunPackage("Down",
                         "_G.weak = setmetatable({}, {__mode = 'v'})\n"
                         "local f1 = function() end\n"
                         "local f2 = function() end\n"
                         "_G.weak[1], _G.weak[2] = f1, f2\n"
                         "local w = ui.Window{}\n"
                         "w:Button{onclick = f1}\n"
                         "w:Show()\n"
                         "ui.SetTimer(100000, f2)\n"),
              0);
    XLUE_Uninit(nullptr);
    // No deferred deletions are processed here first: the shutdown itself has to delete the
    // windows.
    EXPECT_TRUE(KitWindows().empty());
    // Weak entries vanish only when a collection finds their values unreachable, so a full one
    // runs after the shutdown and before the check.
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    luaL_dostring(m_state, "_G.gone = _G.weak[1] == nil and _G.weak[2] == nil");
    lua_getglobal(m_state, "gone");
    EXPECT_TRUE(lua_toboolean(m_state, -1));
    lua_pop(m_state, 1);
}

// The picture of a package's modal login window under the program's skin, for people to look at.
TEST_F(KitWidgetTest, ModalWindowUnderTheSkinIsShot)
{
    // Test programs live in build/tests; screenshots go to build/shots.
    const std::string shots = (QCoreApplication::applicationDirPath() + "/../shots/kit/").toStdString();
    // QImage::save does not create missing folders.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(shots)));
    // Taken while the modal loop runs, as the screen shows the window.
    bool saved = false;
    // Fires well before the script's own timer of 300 ends the modal window. The check for one
    // window keeps saved false if there is nothing, or more than expected, to picture.
    QTimer::singleShot(50, [&] {
        std::vector<CKitWindow*> windows = KitWindows();
        if (windows.size() == 1)
            saved = windows[0]->grab().toImage().save(QString::fromStdString(shots + "login.png"));
    });
    ASSERT_EQ(RunPackage("Shot",
                         u8"local w = ui.Window{title = '游戏大厅 - 登录', width = 320, height = 190}\n"
                         "w:Label{x = 20, y = 18, w = 60, text = '账号：'}\n"
                         "w:Edit{x = 80, y = 16, w = 200, h = 24, text = 'player01', limit = 20}\n"
                         "w:Label{x = 20, y = 52, w = 60, text = '密码：'}\n"
                         "w:Edit{x = 80, y = 50, w = 200, h = 24, text = 'secret', password = true}\n"
                         "w:CheckBox{x = 80, y = 82, w = 120, text = '记住密码', checked = true}\n"
                         "w:Label{x = 20, y = 114, w = 60, text = '区服：'}\n"
                         "w:ComboBox{x = 80, y = 112, w = 200, h = 24, items = {'电信一区', '网通二区'}}\n"
                         "w:Button{x = 80, y = 150, w = 90, h = 28, text = '登录'}\n"
                         "w:Button{x = 190, y = 150, w = 90, h = 28, text = '取消'}\n"
                         "ui.SetTimer(300, function() w:EndModal(1) end)\n"
                         "_G.result = w:ShowModal()\n"
                         "w:Close()\n"),
              0);
    // The value given to EndModal comes back from ShowModal, so the window was ended by the
    // script's timer and not by the fixture's timeout.
    EXPECT_EQ(Number("result"), 1);
    EXPECT_TRUE(saved);
    // Read back from the file, so the checks below cover what was really written.
    QImage shot(QString::fromStdString(shots + "login.png"));
    ASSERT_FALSE(shot.isNull());
    // The window grows by the skin's edges around the content: the status band at its foot
    // takes nothing from the content.
    CKitFrame frame;
    ASSERT_TRUE(frame.Load());
    EXPECT_EQ(frame.Bottom(), 30);
    // The script asked for a content of 320 by 190. With 3 at each side, 30 above and the 30 of
    // the foot, the picture has to be 326 by 250.
    EXPECT_EQ(shot.size(), QSize(320 + 3 + 3, 190 + 30 + frame.Bottom()));
}

}  // namespace
