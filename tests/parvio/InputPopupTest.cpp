// Tests of the chat input pop-up: channel labels, Enter sending at most 255 bytes on a character boundary, Esc.
#include "parvio/InputDlg.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Drives a real chat input pop-up owned by a recording table window. Text goes in through the
// edit, a key press or a direct handler call follows, and what the pop-up sends arrives at the
// table's message handler, which copies text and channel into m_sent. Layout happens on paint, so
// tests pump messages before they measure anything. Texts are counted in GBK bytes, two for a
// Chinese character.
class InputPopupTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        WriteBmp24(m_folder.WriteFile("send.bmp", ""), 160, 20, std::vector<uint32_t>(160 * 20, 0x00336699));
        ASSERT_TRUE(m_table.CreateTop(CRect(0, 0, 600, 400), WS_VISIBLE));
        // The table window keeps what 12024 carried, within the send.
        m_table.handler = [this](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_TABLE_CHAT)
                m_sent.push_back({reinterpret_cast<const char*>(wParam), static_cast<int>(lParam)});
            return std::nullopt;
        };
        m_input = std::make_unique<CInputDlg>(&m_table);
        ASSERT_TRUE(m_input->Create(&m_table));
        m_input->Init("20,30,40", "1,1,0,0,0,send.bmp", "40,20", m_folder.Path());
    }
    void TearDown() override
    {
        // The pop-up was given a pointer to the table window, so it goes first.
        m_input.reset();
        m_table.DestroyWindow();
    }
    // Shows the pop-up and waits for its first paint, which lays out and shows the edit.
    void ShowOn(int channel, const std::string& target = "")
    {
        m_input->Show(true, channel, target, CRect(100, 300, 400, 325));
        // A failed ASSERT here leaves only this helper, not the calling test, which goes on to its
        // own checks.
        ASSERT_TRUE(PumpUntil([&] { return m_input->Edit()->IsWindowVisible() != FALSE; }));
    }
    void Type(const std::string& gbk) { m_input->Edit()->SetWindowText(gbk.c_str()); }
    // Sends the events straight to the inner line edit, so the key does not depend on which window
    // is active. sendEvent returns after the event is handled, so results can be checked at once.
    void Press(int key)
    {
        QWidget* target = m_input->Edit()->GetLineEdit();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    std::string EditText() const
    {
        std::string text;
        m_input->Edit()->GetWindowText(text);
        return text;
    }

    struct Sent {
        std::string text;
        int channel;
        bool operator==(const Sent&) const = default;
    };
    TempProgramFolder m_folder;
    CRecorderWnd m_table;
    std::unique_ptr<CInputDlg> m_input;
    std::vector<Sent> m_sent;
};

TEST_F(InputPopupTest, EachChannelHasItsLabelAndTheEditStartsAfterIt)
{
    const struct {
        int channel;
        const char* target;
        const char* label;
        int width;
    } cases[] = {
        {2, "abc", "[私聊]abc", 65},  // 9 bytes: (9 / 2 + 1) x 13
        {4, "", "", 13},
        {8, "", "[小喇叭]", 65},
        {16, "", "[大喇叭]", 65},
    };
    for (const auto& c : cases) {
        ShowOn(c.channel, c.target);
        EXPECT_EQ(m_input->Label(), c.label) << c.channel;
        // The bracketed horn labels are 8 bytes, and (8 / 2 + 1) x 13 is again 65. An empty label
        // still takes one step of 13.
        EXPECT_EQ(m_input->LabelWidth(), c.width) << c.channel;
        // From the second round on the edit may already be visible, so ShowOn can return before
        // the new layout; this waits for the position itself. The edit starts 7 pixels after the
        // label, at 72 for a width of 65 and at 20 for 13.
        ASSERT_TRUE(PumpUntil([&] {
            CRect edit;
            m_input->Edit()->GetWindowRect(&edit);
            m_input->ScreenToClient(&edit);
            return edit.left == c.width + 7;
        })) << c.channel;
        EXPECT_EQ(EditText(), "");
        EXPECT_EQ(CWnd::GetFocus(), m_input->Edit()) << c.channel;
    }
    ShowOn(2, "abc");
    Type("你好");
    PumpFor(50);
    // Saving an image does not create missing folders.
    QDir().mkpath(SHOTS_DIR);
    EXPECT_TRUE(m_input->GetWidget()->grab().save(SHOTS_DIR "/chat_input.png"));
    // The send button sits at the right, centred in the height: 300 - 40 - 5 and (25 - 20) / 2.
    CRect button;
    m_input->Buttons()->Button(1000)->GetWindowRect(&button);
    m_input->ScreenToClient(&button);
    EXPECT_EQ(button.TopLeft(), CPoint(255, 2));
}

TEST_F(InputPopupTest, EnterSendsAtMost255BytesCutAtAWholeCharacter)
{
    const struct {
        std::string typed;
        std::string sent;
    } cases[] = {
        {std::string(300, 'a'), std::string(255, 'a')},
        // 254 bytes and a two-byte character: the character does not fit and is left out.
        {std::string(254, 'b') + "中文", std::string(254, 'b')},
        {std::string(253, 'c') + "中文", std::string(253, 'c') + "中"},
        {"你好", "你好"},
    };
    for (const auto& c : cases) {
        m_sent.clear();
        ShowOn(16);
        Type(c.typed);
        Press(Qt::Key_Return);
        // An ASSERT, because the next line reads m_sent[0].
        ASSERT_EQ(m_sent.size(), 1u) << c.typed.size();
        // In the third case 253 + 2 is exactly 255, so the first Chinese character is sent and the
        // second, which would make 257, is dropped.
        EXPECT_EQ(m_sent[0], (Sent{c.sent, 16}));
        EXPECT_FALSE(m_input->IsWindowVisible());
        EXPECT_EQ(EditText(), "");
    }
    // Typing stops at 400 bytes.
    ShowOn(4);
    // Each d is one byte, so 50 of the 450 are refused. The edit thus holds more than the 255
    // bytes one Enter sends.
    m_input->Edit()->GetLineEdit()->insert(QString(450, u'd'));
    EXPECT_EQ(EditText().size(), 400u);
}

TEST_F(InputPopupTest, EscClearsThenHidesAndEnterOnNothingOnlyHides)
{
    ShowOn(4);
    Type("hello");
    // With text in the edit the first cancel clears it and keeps the pop-up open; the second finds
    // it empty and hides the pop-up.
    m_input->OnCancel();
    EXPECT_TRUE(m_input->IsWindowVisible());
    EXPECT_EQ(EditText(), "");
    m_input->OnCancel();
    EXPECT_FALSE(m_input->IsWindowVisible());

    ShowOn(4);
    m_input->OnOK();
    EXPECT_FALSE(m_input->IsWindowVisible());
    EXPECT_TRUE(m_sent.empty());
    // The send button is Enter too.
    ShowOn(2, "abc");
    Type("hi");
    m_input->OnButtonClick(1000);
    // Comparing the whole list also shows that nothing was sent earlier in this test. The text is
    // the typed part alone, without the label or the target name.
    EXPECT_EQ(m_sent, (std::vector<Sent>{{"hi", 2}}));
}

TEST_F(InputPopupTest, HidingKeepsTheTextAndAppendsAreCutAtAWholeCharacter)
{
    ShowOn(4);
    Type("kept");
    m_input->Show(false, 0, "", CRect());
    // Hiding ignores the channel passed with it: 0 was given and 4 stays.
    EXPECT_EQ(m_input->Channel(), 4);
    EXPECT_EQ(EditText(), "kept");
    ShowOn(8);
    // The kept text does not carry over: showing the pop-up on channel 8 starts with an empty
    // edit.
    EXPECT_EQ(EditText(), "");

    Type(std::string(250, 'x'));
    m_input->AppendText("abc中文");  // 250 + 3 + 2 = 255; the last character does not fit
    EXPECT_EQ(EditText(), std::string(250, 'x') + "abc中");
    EXPECT_EQ(CWnd::GetFocus(), m_input->Edit());
}

}  // namespace
