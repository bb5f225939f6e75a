// The services the player reaches from the main window: the game list's entries of the web-page
// commands, and the pay page without a browser of the system's.
#include "MainWindowSideFixture.h"

namespace {

const char* const kPayConfig =
    ", mainsite = \"http://site.test/\", pay = { mainsite = \"http://pay.test/pay.html\" },"
    " hall = { help = \"help.html\", helptitle = \"帮助\", customcare = \"care.html\", customcaretitle = \"客服\","
    " coinin = \"coin.html\", coinintitle = \"充值\" }";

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

TEST_F(ServiceEntriesTest, ThePayPageOpensInTheWebPageDialogWhenTheSystemHasNoBrowser)
{
    side->GetButtonClickSink()->OnButtonClick(CMainDlg::kChargeButton);
    EXPECT_EQ(side->calls, (std::vector<std::string>{"Open http://pay.test/pay.html"}));

    side->browserOpens = false;
    side->calls.clear();
    side->GetButtonClickSink()->OnButtonClick(CMainDlg::kChargeButton);
    EXPECT_EQ(side->calls, (std::vector<std::string>{"Open http://pay.test/pay.html", "Web 充值 http://pay.test/pay.html"}));

    // An address that is no web address is not shown either.
    WriteConfig("", "", ", pay = { mainsite = \"file:///etc/passwd\" }, hall = { coinintitle = \"充值\" }");
    side->calls.clear();
    side->GetButtonClickSink()->OnButtonClick(CMainDlg::kChargeButton);
    EXPECT_EQ(side->calls, (std::vector<std::string>{"Open file:///etc/passwd"}));
}

// The card dialog's "没有充值卡？" link hands its shop's page to the main window, which shows it the
// same way.
TEST_F(ServiceEntriesTest, TheCardShopsPageOpensInTheWebPageDialogWhenTheSystemHasNoBrowser)
{
    INoviceCardSink* sink = side->GetNoviceCardSink();
    sink->OpenWebPage("http://site.test/card.html");
    EXPECT_EQ(side->calls, (std::vector<std::string>{"Open http://site.test/card.html"}));

    side->browserOpens = false;
    side->calls.clear();
    sink->OpenWebPage("http://site.test/card.html");
    EXPECT_EQ(side->calls,
              (std::vector<std::string>{"Open http://site.test/card.html", "Web 充值 http://site.test/card.html"}));

    side->calls.clear();
    sink->OpenWebPage("file:///etc/passwd");
    EXPECT_EQ(side->calls, (std::vector<std::string>{"Open file:///etc/passwd"}));
}

}  // namespace
