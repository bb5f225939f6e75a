// The card dialog: how a paste is taken apart, the focus moving on as a box fills, the record sent
// and the text of each answer.
#include "RoomDialogFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "common/protocol/ResultInfo.h"
#include "lobby/dialogs/NoviceCardDlg.h"
#include "lobby/core/MainDialog.h"
#include "lobby/core/NoviceCardSink.h"

namespace {

// Checks the card dialog from the splitting of a pasted code up to the wording of its answers. The
// splitter is called directly; the other tests work on a created and shown dialog, with a fake
// sink catching what it sends and hand-built results delivered as window messages. Refusals,
// notices and answers share the dialog's one message box, and reading its text also hides it.
// Steps inside a test build on each other, so filled boxes and a changed player area stay for the
// later checks.
TEST(PastedCardCode, SplitByLength)
{
    struct Case {
        const char* text;
        PasteSplit::Kind kind;
        std::array<std::string, 4> groups;
    };
    // Spaces do not count: the 19 characters of the second row split like the plain 16. A dash, a
    // group of 0000 at the start, middle or end, or 15 digits give nothing at all, not a partial
    // split.
    const Case cases[] = {
        {"1234567890123456", PasteSplit::kFourGroups, {"1234", "5678", "9012", "3456"}},
        {"1234 5678 9012 3456", PasteSplit::kFourGroups, {"1234", "5678", "9012", "3456"}},
        {"1234-5678 9012 3456", PasteSplit::kNothing, {}},
        {"0000000012345678", PasteSplit::kNothing, {}},
        {"1234567800000000", PasteSplit::kNothing, {}},
        {"1234 0000 9012 3456", PasteSplit::kNothing, {}},
        {"123456789012345", PasteSplit::kNothing, {}},
        {"", PasteSplit::kNothing, {}},
    };
    for (const Case& c : cases) {
        const PasteSplit split = SplitPastedCode(c.text);
        EXPECT_EQ(split.kind, c.kind) << c.text;
        // The groups are compared for a full split only, so the other rows promise nothing about
        // what they hold.
        if (c.kind == PasteSplit::kFourGroups) {
            EXPECT_EQ(split.groups, c.groups) << c.text;
        }
    }
    EXPECT_EQ(SplitPastedCode("0000").kind, PasteSplit::kNothing);
    // A short text with letters is still accepted for the single box; the splitter does not apply
    // the digits-only rule.
    const PasteSplit mixed = SplitPastedCode("12ab");
    EXPECT_EQ(mixed.kind, PasteSplit::kIntoBox);
    EXPECT_EQ(mixed.text, "12ab");
}

struct FakeCardSink : INoviceCardSink {
    std::vector<TextRecord> sent;
    bool Send25170(const TextRecord* record) override
    {
        // The record is copied because the test reads it after the call, when the sender's own may
        // be gone.
        sent.push_back(*record);
        return true;
    }
    void OpenWebPage(const std::string&) override {}
};

class NoviceCardTest : public RoomDialogTest {
protected:
    void SetUp() override
    {
        RoomDialogTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // dialog that has no window.
        ASSERT_TRUE(dlg.Create(CNoviceCardDlg::IDD, nullptr));
        dlg.ShowWindow(SW_SHOW);
    }
    std::string Box() { return BoxText(dlg.GetMessageDlg()); }
    // Reason 0 is success and other values are error codes. The kind picks the wording (1 a
    // top-up, 0 an activated card) and the currency picks the unit's name (3 beans, 2 coins).
    ResultInfo Result(int32_t reason, int32_t kind = 1, int32_t currency = 3, int32_t amount = 5000)
    {
        ResultInfo r{};
        r.pid = 25170;
        r.reason = reason;
        r.ext1 = kind;
        r.ext2 = currency;
        r.ext3 = amount;
        return r;
    }
    LRESULT Deliver(const ResultInfo& result)
    {
        // Only the address travels in the message. SendMessage returns after the handler has run,
        // so a temporary from Result lives long enough.
        return dlg.SendMessage(WM_USER + 4096, 0, reinterpret_cast<LPARAM>(&result));
    }

    // Declared before the dialog, which is given its address: members are destroyed in reverse
    // order, so the sink outlives the dialog.
    FakeCardSink sink;
    CNoviceCardDlg dlg{nullptr, &sink};
};

TEST_F(NoviceCardTest, PasteFillsTheBoxes)
{
    QApplication::clipboard()->setText("1234 5678 9012 3456");
    // The paste goes into the third box, yet the groups are laid out from the first.
    dlg.GetCodeBox(2).SendMessage(WM_PASTE);
    const int ids[] = {CNoviceCardDlg::kCode1, CNoviceCardDlg::kCode2, CNoviceCardDlg::kCode3, CNoviceCardDlg::kCode4};
    const char* groups[] = {"1234", "5678", "9012", "3456"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Text(&dlg, ids[i]), groups[i]);
    QApplication::clipboard()->setText("12ab");
    dlg.GetCodeBox(0).SendMessage(WM_PASTE);
    EXPECT_EQ(Text(&dlg, CNoviceCardDlg::kCode1), "12ab");  // past the box's digits-only rule
    QApplication::clipboard()->setText("0000");
    // A group of zeros splits to nothing, so the second box keeps the 5678 of the full paste.
    dlg.GetCodeBox(1).SendMessage(WM_PASTE);
    EXPECT_EQ(Text(&dlg, CNoviceCardDlg::kCode2), "5678");
}

// A fourth character hands the focus on; the fourth box hands it back to the first.
TEST_F(NoviceCardTest, FocusMovesOnAsABoxFills)
{
    const int ids[] = {CNoviceCardDlg::kCode1, CNoviceCardDlg::kCode2, CNoviceCardDlg::kCode3, CNoviceCardDlg::kCode4};
    for (int i = 0; i < 4; ++i) {
        CPasteEdit& box = dlg.GetCodeBox(i);
        box.SetFocus();
        box.GetLineEdit()->insert("123");
        // Three characters are one short of a group, so the focus must not have moved yet.
        EXPECT_EQ(CWnd::GetFocus(), &box) << i;
        box.GetLineEdit()->insert("4");
        EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(ids[(i + 1) % 4])) << i;
    }
}

TEST_F(NoviceCardTest, SubmitSendsTheCodeOrSaysItIsWrong)
{
    // The last group has three characters, which makes a code of 15 and must be refused before
    // anything is sent.
    const char* groups[] = {"1234", "5678", "9012", "345"};
    const int ids[] = {CNoviceCardDlg::kCode1, CNoviceCardDlg::kCode2, CNoviceCardDlg::kCode3, CNoviceCardDlg::kCode4};
    for (int i = 0; i < 4; ++i)
        Type(&dlg, ids[i], groups[i]);
    dlg.OnButtonClick(CNoviceCardDlg::kOkButton);
    EXPECT_EQ(Box(), "卡密输入有误！");
    // The second argument says what the closed box was about: a code box's id brings the focus
    // back to that box.
    dlg.OnMessageResult(1, CNoviceCardDlg::kCode1);
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(CNoviceCardDlg::kCode1));
    EXPECT_TRUE(sink.sent.empty());

    Type(&dlg, CNoviceCardDlg::kCode4, "3456");
    dlg.OnButtonClick(CNoviceCardDlg::kOkButton);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].value1, 1);
    // value2 and value3 are the local player's areaid and numberid.
    EXPECT_EQ(sink.sent[0].value2, 7);
    EXPECT_EQ(sink.sent[0].value3, 10001);
    EXPECT_EQ(std::string(sink.sent[0].text), "1234567890123456");
    EXPECT_EQ(Text(&dlg, CNoviceCardDlg::kCode1), "1234");  // no busy state: the boxes stay
}

TEST_F(NoviceCardTest, ALobbyNoticeShowsInTheDialogsOwnBox)
{
    dlg.SendMessage(DialogMessage::kShowNotice, 0, reinterpret_cast<LPARAM>("本周六凌晨系统维护"));
    CMessageDlg* box = dlg.GetMessageDlg();
    EXPECT_EQ(box->GetUserValue(), 1);
    EXPECT_EQ(box->GetFace(), 0);
    EXPECT_EQ(box->GetCountDown(), 0);
    EXPECT_EQ(Box(), "本周六凌晨系统维护");
}

TEST_F(NoviceCardTest, AnswerTexts)
{
    EXPECT_EQ(Deliver(Result(0, 1, 3, 5000)), 1);
    EXPECT_EQ(Box(), "恭喜您充值成功，获得5000欢乐豆。祝您玩的开心，赢的漂亮！");
    Deliver(Result(0, 0, 2, 100));
    EXPECT_EQ(Box(), "恭喜您激活新手卡成功，获得100金币。祝您玩的开心，赢的漂亮！");
    RoomPlayer self = g_localPlayer.GetSelf();
    self.areaid = 430000;
    // The area is changed in a copy, so it counts only once stored. The same answer then names the
    // coins differently for area 430000.
    g_localPlayer.SetSelf(self);
    Deliver(Result(0, 0, 2, 100));
    EXPECT_EQ(Box(), "恭喜您激活新手卡成功，获得100楚币。祝您玩的开心，赢的漂亮！");
    EXPECT_EQ(Deliver(Result(105061)), 1);
    EXPECT_EQ(Box(), "充值异常，错误码：105061，您使用的卡密已经被使用，为确保您的利益，请及时与客服联系");
    Deliver(Result(105063));
    EXPECT_EQ(Box(), "充值异常，错误码：105063，您充值的账号已经使用过新手卡");
    // A code without a text of its own falls back to the general wording, which still shows the
    // number.
    Deliver(Result(7));
    EXPECT_EQ(Box(), "充值异常，未知错误，错误码：7，为确保您的利益，请及时与客服联系");

    // Closing the answer's box empties the boxes and hides the dialog.
    Type(&dlg, CNoviceCardDlg::kCode1, "1234");
    dlg.OnMessageResult(1, 2);
    EXPECT_EQ(Text(&dlg, CNoviceCardDlg::kCode1), "");
    EXPECT_FALSE(dlg.IsWindowVisible());
}

}  // namespace
