// The table's message box answered by real keys on a real X display (through hall_xtest): Return as
// its first button, Escape as its second, Space as none; a Return held down from before answers
// nothing.
#include "parvio/DlgMessage.h"
#include "platform/art/BmpFile.h"
#include "tests/support/XKeyRepeat.h"
#include "tests/support/XTestDisplay.h"
#include "tools/testkit/TempProgramFolder.h"

#include <QKeyEvent>

namespace {

// Sets up a top-level table window that collects the answers and a message box belonging to it.
// Show puts the box up and waits for the focus, the tests then press keys through the X server,
// and each answer arrives at the table as a pair of button id and box type.
class TableMessageKeysXTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(OnXDisplay());
        // A background 400 x 200 and a strip of two buttons 60 x 24.
        WriteBmp24(m_folder.WriteFile("box.bmp", ""), 400, 200, std::vector<uint32_t>(400 * 200, 0x00E8D8B0));
        WriteBmp24(m_folder.WriteFile("btn.bmp", ""), 240, 24, std::vector<uint32_t>(240 * 24, 0x00336699));
        // The handler only notes the answer; returning nullopt gives no result of its own for the
        // message.
        m_table.handler = [&](UINT message, WPARAM button, LPARAM type) -> std::optional<LRESULT> {
            if (message == WM_TABLE_MESSAGE_BTN)
                m_answers.emplace_back(static_cast<int>(button), static_cast<int>(type));
            return std::nullopt;
        };
        ASSERT_TRUE(m_table.CreateTop(CRect(100, 100, 700, 600), WS_VISIBLE));
        ASSERT_TRUE(WaitExposed(m_table.GetWidget()));
        m_box = std::make_unique<CDlgMessage>(&m_table);
        ASSERT_TRUE(m_box->Create(&m_table));
        m_box->Init("box.bmp", "2,1,100,160,10,btn.bmp,btn.bmp", m_folder.Path());
    }
    void TearDown() override
    {
        // The box was created with the table as its parent, so it goes first.
        m_box.reset();
        m_table.DestroyWindow();
    }
    // Shows the box as the table window does and waits until it has the focus.
    bool Show(int type)
    {
        // The type set here comes back with the answer, which lets the tests tell which showing
        // was answered.
        m_box->SetText("\r您确定要关闭游戏!", type);
        m_box->MoveWindow(200, 200, 400, 200, TRUE);
        m_box->ShowWindow(SW_SHOW);
        // A real key goes to whichever window has the focus, so pressing one before the box is
        // active could miss it.
        return WaitExposed(m_box->GetWidget()) && PumpUntil([&] { return m_box->GetWidget()->isActiveWindow(); });
    }

    TempProgramFolder m_folder;
    CRecorderWnd m_table;
    std::unique_ptr<CDlgMessage> m_box;
    std::vector<std::pair<int, int>> m_answers;
};

using AnswerList = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(TableMessageKeysXTest, ReturnIsTheFirstButtonEscapeTheSecondAndSpaceNone)
{
    ASSERT_TRUE(Show(1));
    ASSERT_TRUE(XDoTool({"key", "Return"}));
    ASSERT_TRUE(PumpUntil([&] { return m_answers.size() == 1; }));
    EXPECT_FALSE(m_box->IsWindowVisible());
    ASSERT_TRUE(Show(3));
    // Space is pressed before Escape: had it answered, its pair would stand in the list ahead of
    // Escape's.
    ASSERT_TRUE(XDoTool({"key", "space"}));
    ASSERT_TRUE(XDoTool({"key", "Escape"}));
    ASSERT_TRUE(PumpUntil([&] { return m_answers.size() == 2; }));
    EXPECT_FALSE(m_box->IsWindowVisible());
    // Leaves time for a late extra answer, which the comparison of the whole list would then show.
    PumpFor(200);
    EXPECT_EQ(m_answers, (AnswerList{{1000, 1}, {1001, 3}})) << "Space answers nothing";
}

TEST_F(TableMessageKeysXTest, AReturnHeldDownFromBeforeAnswersNothing)
{
    int repeats = 0;
    // Installed on the application, the filter sees key events for all its objects. It returns
    // false, so the events still reach their receivers.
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
    // The table must be active first, so that Return goes down there and is already held when the
    // box appears.
    ASSERT_TRUE(PumpUntil([&] { return m_table.GetWidget()->isActiveWindow(); }));
    ASSERT_TRUE(XDoTool({"keydown", "Return"}));
    ASSERT_TRUE(Show(1));
    // Counted from the moment the box has the focus. Without repeats arriving after that, an empty
    // answer list would prove nothing.
    const int before = repeats;
    EXPECT_TRUE(PumpUntil([&] { return repeats >= before + 3; })) << "no repeats of the held key came";
    ASSERT_TRUE(XDoTool({"keyup", "Return"}));
    PumpFor(200);
    EXPECT_TRUE(m_box->IsWindowVisible()) << "the held Return answered the box";
    EXPECT_TRUE(m_answers.empty());
    // A fresh press after the release does answer, so the box was ignoring the held key and not
    // the keyboard.
    ASSERT_TRUE(XDoTool({"key", "Return"}));
    ASSERT_TRUE(PumpUntil([&] { return !m_answers.empty(); }));
    EXPECT_EQ(m_answers, (AnswerList{{1000, 1}}));
}
