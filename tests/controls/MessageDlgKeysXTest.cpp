// The lobby's message box answered by real keys on a real X display (through hall_xtest): Return
// as OK, Escape as Cancel, Space as nothing; the Return that answers a question does not also
// answer the message its answer shows, and the Return that opened a box, held down, answers nothing.
#include "SkinFixture.h"

#include "controls/MessageDlg.h"
#include "tests/support/XKeyRepeat.h"
#include "tests/support/XTestDisplay.h"

#include <QKeyEvent>

namespace {

// The answers, in order; an OK to the question (user value 1) shows a message in the same box,
// as the lobby's quit question does when the window size cannot be saved.
struct Answers : IMessageDlgSink {
    void OnMessageResult(int result, int userValue) override
    {
        got.push_back({result, userValue});
        if (result == 1 && userValue == 1)
            box->ShowMessage("窗口大小未能保存（写入文件出错），下次启动大厅时仍按原来的大小显示。", 0x40, this, 2, 0,
                             1);
    }
    CMessageDlg* box = nullptr;
    std::vector<std::pair<int, int>> got;
};

class MessageDlgKeysXTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        ASSERT_TRUE(OnXDisplay());
        ASSERT_TRUE(owner.CreateTop(CRect(100, 100, 700, 600), WS_VISIBLE));
        ASSERT_TRUE(WaitExposed(owner.GetWidget()));
        box = std::make_unique<CMessageDlg>(&owner);
        ASSERT_TRUE(box->Create(&owner));
        answers.box = box.get();
    }
    void TearDown() override
    {
        box.reset();
        owner.DestroyWindow();
        SkinTest::TearDown();
    }
    // Shows the message and waits until the box has the focus, so that keys typed reach it.
    bool Show(const char* text, int flags, int userValue)
    {
        box->ShowMessage(text, flags, &answers, userValue, 0, 1);
        return WaitExposed(box->GetWidget()) && PumpUntil([&] { return box->GetWidget()->isActiveWindow(); });
    }
    bool Key(const char* key) { return XDoTool({"key", key}); }

    CRecorderWnd owner;
    std::unique_ptr<CMessageDlg> box;
    Answers answers;
};

using AnswerList = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(MessageDlgKeysXTest, ReturnAnswersOkEscapeCancelAndSpaceNothing)
{
    ASSERT_TRUE(Show("您决定退出大厅吗？", 33, 5));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(PumpUntil([&] { return answers.got.size() == 1; }));
    EXPECT_FALSE(box->IsWindowVisible());

    ASSERT_TRUE(Show("您决定退出大厅吗？", 33, 6));
    ASSERT_TRUE(Key("space"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(PumpUntil([&] { return answers.got.size() == 2; }));
    EXPECT_FALSE(box->IsWindowVisible());
    PumpFor(200);
    EXPECT_EQ(answers.got, (AnswerList{{2, 5}, {1, 6}})) << "Space answers nothing";
}

// The case of the quit question: the Return that confirms it leaves the failure message its
// answer showed on the screen, to be answered by a Return of its own.
TEST_F(MessageDlgKeysXTest, TheReturnThatAnswersAQuestionLeavesTheNextMessageShown)
{
    ASSERT_TRUE(Show("您决定退出大厅吗？", 33, 1));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(PumpUntil([&] { return !answers.got.empty(); }));
    PumpFor(300);
    EXPECT_TRUE(box->IsWindowVisible()) << "the next message went with the same Return";
    EXPECT_EQ(answers.got, (AnswerList{{1, 1}}));
    ASSERT_TRUE(PumpUntil([&] { return box->GetWidget()->isActiveWindow(); }));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(PumpUntil([&] { return answers.got.size() == 2; }));
    EXPECT_EQ(answers.got[1], std::make_pair(1, 2));
    EXPECT_FALSE(box->IsWindowVisible());
}

// A window whose Return shows the box: held down, that Return's repeats reach the box and answer
// nothing; the next Return does.
TEST_F(MessageDlgKeysXTest, TheReturnThatOpensTheBoxHeldDownAnswersNothing)
{
    int repeats = 0;
    owner.handler = [&](UINT message, WPARAM key, LPARAM flags) -> std::optional<LRESULT> {
        if (message != WM_KEYDOWN || key != VK_RETURN)
            return std::nullopt;
        if (!box->IsWindowVisible() && !(HIWORD(static_cast<uintptr_t>(flags)) & KF_REPEAT))
            box->ShowMessage("您决定退出大厅吗？", 33, &answers, 7, 0, 1);
        return 0;
    };
    struct RepeatCounter : QObject {
        int* count;
        explicit RepeatCounter(int* c) : count(c) { qApp->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat())
                ++*count;
            return false;
        }
    } counter(&repeats);
    ASSERT_TRUE(TurnKeyRepeatOn());
    ASSERT_TRUE(PumpUntil([&] { return owner.GetWidget()->isActiveWindow(); }));
    ASSERT_TRUE(XDoTool({"keydown", "Return"}));
    ASSERT_TRUE(PumpUntil([&] { return box->IsWindowVisible() && box->GetWidget()->isActiveWindow(); }));
    const int before = repeats;
    EXPECT_TRUE(PumpUntil([&] { return repeats >= before + 3; })) << "no repeats of the held key came";
    ASSERT_TRUE(XDoTool({"keyup", "Return"}));
    PumpFor(200);
    EXPECT_TRUE(box->IsWindowVisible()) << "the held Return answered the box";
    EXPECT_TRUE(answers.got.empty());
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(PumpUntil([&] { return !answers.got.empty(); }));
    EXPECT_EQ(answers.got, (AnswerList{{1, 7}}));
}
