// The services the player reaches from the main window: the game list's entries of the web-page
// commands, and the pay page without a browser of the system's.
#include "MainWindowSideFixture.h"

#include "platform/browser/WebAddress.h"
#include "tests/support/StandInPrograms.h"

#include <functional>

namespace {

const char* const kPayConfig =
    ", mainsite = \"http://site.test/\", pay = { mainsite = \"http://pay.test/pay.html\" },"
    " hall = { help = \"help.html\", helptitle = \"帮助\", customcare = \"care.html\", customcaretitle = \"客服\","
    " coinin = \"coin.html\", coinintitle = \"充值\", title = \"\xE5\xA4\xA7\xE5\x8E\x85\" },"
    " chargecard = { link = \"http://site.test/card.html\" }";

class ServiceEntriesTest : public MainWindowSideTest {
protected:
    void SetUp() override
    {
        MainWindowSideTest::SetUp();
        WriteConfig("", "", kPayConfig);
        ASSERT_TRUE(OpenSide());
    }
};

TEST_F(ServiceEntriesTest, GameListEntriesOfTheWebCommandsOpenTheirWebPageDialogs)
{
    const struct {
        int32_t id;
        const char* call;
    } cases[] = {
        {CMainDlg::kHelpCommand, "Web 帮助 http://site.test/help.html"},
        {CMainDlg::kCustomCareCommand, "Web 客服 http://site.test/care.html"},
        {CMainDlg::kCoinInCommand, "Web 充值 http://site.test/coin.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto entry = MakeEntry(6, 0, "service");
        entry->info.itemid = c.id;
        side->calls.clear();
        side->GetActionSink()->OnScriptAction(nullptr, entry.get(), false);
        EXPECT_TRUE(side->calls.empty()) << "the list's click is not over yet";
        EXPECT_TRUE(PumpUntil([&] { return !side->calls.empty(); }));
        EXPECT_EQ(side->calls, (std::vector<std::string>{c.call}));
    }
}

// Every web address the lobby hands outside takes one path: on a machine without a browser (no
// opener on PATH) the page shows in the web-page dialog instead, payment pages under the top-up
// caption, pages of the hall's site under the lobby's title and any other under its own address;
// an address that is no web address goes nowhere.
TEST_F(ServiceEntriesTest, PagesOpenInTheWebPageDialogWhenTheSystemHasNoBrowser)
{
    StandInPrograms path;
    side->browserOpens = false;
    const struct {
        const char* what;
        std::function<void()> open;
        std::vector<std::string> calls;
    } cases[] = {
        {"the pay button",
         [&] { side->GetButtonClickSink()->OnButtonClick(CMainDlg::kChargeButton); },
         {"Open http://pay.test/pay.html", "Web 充值 http://pay.test/pay.html"}},
        {"the card dialog's shop link",
         [&] { side->GetNoviceCardSink()->OpenWebPage("http://site.test/card.html"); },
         {"Open http://site.test/card.html", "Web 充值 http://site.test/card.html"}},
        {"the player card's link",
         [&] { OpenWebAddress("http://site.test/vip.html"); },
         {"Web 大厅 http://site.test/vip.html"}},
        {"the site command",
         [&] { side->GetButtonClickSink()->OnButtonClick(CMainDlg::kSiteCommand); },
         {"Open http://site.test/", "Web 大厅 http://site.test/"}},
        // A page of anyone's choosing (a chat link's) shows its address, never the lobby's title.
        {"a link to another site",
         [&] { OpenWebAddress("http://elsewhere.test/login.html"); },
         {"Web http://elsewhere.test/login.html http://elsewhere.test/login.html"}},
        {"a link to another port of the hall's host",
         [&] { OpenWebAddress("http://site.test:8080/login.html"); },
         {"Web http://site.test:8080/login.html http://site.test:8080/login.html"}},
        {"no web address",
         [&] { side->GetNoviceCardSink()->OpenWebPage("file:///etc/passwd"); },
         {"Open file:///etc/passwd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        side->calls.clear();
        c.open();
        PumpUntil([&] { return side->calls.size() >= c.calls.size(); });
        QCoreApplication::processEvents();
        EXPECT_EQ(side->calls, c.calls);
    }
}

}  // namespace
