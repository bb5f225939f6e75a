// The message box: flags, answers, count-down, keys, wrapping and its shape.
#include "SkinFixture.h"

#include "controls/ButtonBarImpl.h"
#include "controls/MessageDlg.h"

#include <QKeyEvent>

namespace {
// Shows messages in one CMessageDlg and answers them by simulated clicks, keys or timer messages.
// The answer comes back through the sink given to ShowMessage, as a result (1 or 2) paired with
// the user value of that message. The same box is shown again and again within a test, so many
// checks are about what one message may leave behind for the next: its face, its count-down, its
// text or the key that answered it. Input is delivered synchronously except in the real timer
// test, so results can be read straight after it.
struct ResultRecorder : IMessageDlgSink {
    void OnMessageResult(int result, int userValue) override { results.push_back({result, userValue}); }
    std::vector<std::pair<int, int>> results;
};

// Creates a fresh box for each test, owned by a visible top window.
class MessageDlgTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        ASSERT_TRUE(owner.CreateTop(CRect(0, 0, 600, 500), WS_VISIBLE));
        box = std::make_unique<CMessageDlg>(&owner);
        ASSERT_TRUE(box->Create(&owner));
    }
    // The close box sits in a bar of its own, so the id decides which bar is searched. Shown copes
    // with a null result; Click does not and needs an id that exists.
    CBarButton* Button(int id) const
    {
        IButtonBar* bar = id == CMessageDlg::kClose ? box->GetCloseBar() : box->GetButtonBar();
        return static_cast<CButtonBar*>(bar)->Find(id);
    }
    // Where the button stands in the box, or an empty rectangle when it is hidden.
    CRect Shown(int id) const
    {
        CBarButton* button = Button(id);
        CRect rect;
        // Goes by the button's own style bit, which tells a hidden button from a shown one
        // whatever the state of the box around it.
        if (!button || !(button->GetStyle() & WS_VISIBLE))
            return rect;
        button->GetWindowRect(&rect);
        box->ScreenToClient(&rect);
        return rect;
    }
    // Press and release fall on the same point inside the button, which is what makes them a
    // click.
    void Click(int id) const
    {
        QWidget* widget = Button(id)->GetWidget();
        SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(2, 2));
        SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(2, 2));
    }
    // Hands the box its timer message directly, so a count-down can be stepped without waiting.
    void Tick() const { box->SendMessage(WM_TIMER, CMessageDlg::kTimerId, 0); }

    // Members are destroyed in reverse order, so the box goes before the window that owns it.
    CRecorderWnd owner;
    std::unique_ptr<CMessageDlg> box;
    ResultRecorder sink;
};
}  // namespace

TEST_F(MessageDlgTest, TakesTheBackgroundsSizeAndShape)
{
    CRect rect;
    box->GetClientRect(&rect);
    EXPECT_EQ(rect, CRect(0, 0, 400, 190));
    char text[32];
    box->GetWindowText(text, sizeof(text));
    EXPECT_STREQ(text, "系统提示");
    // GetWindowRgn fills a region that already exists, so an empty one is made first and deleted
    // after the probes.
    HRGN region = CreateRegionHandle(QRegion());
    ASSERT_NE(box->GetWindowRgn(region), ERROR);
    // Each corner loses 4, 2, 1 and 1 pixels in its first four rows.
    const struct {
        int x, y;
        bool in;
    } probes[] = {{0, 0, false},     {3, 0, false},    {4, 0, true},    {1, 1, false},  {2, 1, true},
                  {0, 2, false},     {1, 2, true},     {0, 3, false},   {0, 4, true},   {399, 0, false},
                  {395, 0, true},    {398, 1, false},  {0, 189, false}, {2, 188, true}, {399, 189, false},
                  {396, 189, false}, {395, 189, true}, {200, 100, true}};
    // On the right the cut is mirrored: the top row loses 396 to 399, so 395 is its last pixel
    // inside. The bottom row loses the same four.
    for (const auto& p : probes)
        EXPECT_EQ(region->region.contains(QPoint(p.x, p.y)), p.in) << p.x << "," << p.y;
    ::DeleteObject(region);
    // Row 10 lies in the caption band, by which the window can be dragged; row 30 is already below
    // it.
    EXPECT_EQ(HitTest(*box, 100, 10), HTCAPTION);
    EXPECT_EQ(HitTest(*box, 100, 30), HTCLIENT);
    // The caption band carries the box's title in white, not an empty band.
    box->ShowMessage("好", 0x40, nullptr, 0, 0, 1);
    const QImage band = Snapshot(*box).copy(4, 4, 200, 20);
    // Counts nearly white pixels, each true comparison adding one. More than 20 are wanted, so a
    // few stray bright pixels do not pass for a title.
    int title = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            title += qRed(band.pixel(x, y)) > 220 && qGreen(band.pixel(x, y)) > 220 && qBlue(band.pixel(x, y)) > 220;
    EXPECT_GT(title, 20) << "the title in the band";
}

TEST_F(MessageDlgTest, FlagsChooseFaceAndButtons)
{
    struct Case {
        int flags;
        int face;
        CRect ok, cancel, charge;
    };
    // Equals what Shown returns for a hidden button.
    const CRect none;
    // The order matters, because flags without an icon part keep the face of the message before.
    // 33 is 32 + 1: face 2, with OK and Cancel. The 1 and 0 that follow carry no icon part and
    // stay at face 2, until 16 and 64 change it. The low part picks the buttons: 0 is OK alone in
    // the middle, 1 adds Cancel, and 2 puts the charge button in the place of OK.
    const Case cases[] = {
        {33, 2, CRect(86, 153, 152, 179), CRect(248, 153, 314, 179), none},
        {1, 2, CRect(86, 153, 152, 179), CRect(248, 153, 314, 179), none},  // face kept
        {0, 2, CRect(167, 153, 233, 179), none, none},
        {16, 1, CRect(167, 153, 233, 179), none, none},
        {64, 0, CRect(167, 153, 233, 179), none, none},
        {2 | 0x20, 2, none, CRect(248, 153, 314, 179), CRect(86, 153, 152, 179)},
    };
    for (const Case& c : cases) {
        box->ShowMessage("text", c.flags, &sink, 1, 0, 1);
        EXPECT_TRUE(box->IsWindowVisible());
        EXPECT_EQ(box->GetFace(), c.face) << "flags " << c.flags;
        EXPECT_EQ(Shown(CMessageDlg::kOk), c.ok) << "flags " << c.flags;
        EXPECT_EQ(Shown(CMessageDlg::kCancel), c.cancel) << "flags " << c.flags;
        EXPECT_EQ(Shown(CMessageDlg::kCharge), c.charge) << "flags " << c.flags;
        EXPECT_EQ(Shown(CMessageDlg::kClose), CRect(382, 0, 400, 18));
    }
}

TEST_F(MessageDlgTest, ButtonsAndKeysAnswerWithTheUserValue)
{
    struct Case {
        const char* how;
        int flags;
        std::function<void()> act;
        int result;
    };
    // The close box answers 1 like OK, not 2 like Cancel. Enter also answers 1 when the charge
    // button stands in for OK.
    const Case cases[] = {
        {"cancel", 33, [&] { Click(CMessageDlg::kCancel); }, 2},
        {"ok", 33, [&] { Click(CMessageDlg::kOk); }, 1},
        {"close box", 33, [&] { Click(CMessageDlg::kClose); }, 1},
        {"charge", 2, [&] { Click(CMessageDlg::kCharge); }, 1},
        {"enter", 33, [&] { PressKey(box->GetWidget(), Qt::Key_Return); }, 1},
        {"enter without OK", 2, [&] { PressKey(box->GetWidget(), Qt::Key_Return); }, 1},
        {"escape", 33, [&] { PressKey(box->GetWidget(), Qt::Key_Escape); }, 2},
        // Cancel pressed and let go off it has the focus and was not clicked: Enter answers once,
        // as OK (an owner-drawn button is no push button to the dialog's keys).
        {"enter on a focused button", 33,
         [&] {
             QWidget* cancel = Button(CMessageDlg::kCancel)->GetWidget();
             SendMouse(cancel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(2, 2));
             // Letting go at (-40,-40), outside the button, gives up the click but leaves the
             // focus there.
             SendMouse(cancel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(-40, -40));
             PressKey(cancel, Qt::Key_Return);
         },
         1},
    };
    // Raised before each message, so the first has 101 and no two share a value. An answer that
    // carried the value of an earlier case would be noticed.
    int value = 100;
    for (const Case& c : cases) {
        sink.results.clear();
        box->ShowMessage("问题", c.flags, &sink, ++value, 0, 1);
        c.act();
        EXPECT_FALSE(box->IsWindowVisible()) << c.how;
        // Exactly one answer: neither a lost one nor a second from the same input passes, and the
        // index below is valid.
        ASSERT_EQ(sink.results.size(), 1u) << c.how;
        EXPECT_EQ(sink.results[0], std::make_pair(c.result, value)) << c.how;
    }
}

namespace {
// An owner whose OK to its first question shows the next message in the same box, as the lobby's
// quit question does when the window size cannot be saved.
struct AskAgain : IMessageDlgSink {
    // Runs while the box is still handling the first answer, so ShowMessage is called from inside
    // the box's own code. The second message has user value 2, which fails the condition and ends
    // the chain.
    void OnMessageResult(int result, int userValue) override
    {
        results.push_back({result, userValue});
        if (result == 1 && userValue == 1)
            box->ShowMessage("第二个消息", 0x40, this, 2, 0, 1);
    }
    CMessageDlg* box = nullptr;
    std::vector<std::pair<int, int>> results;
};

// The last argument marks the key press as an automatic repeat, as a held key sends it. No release
// follows.
void PressRepeated(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(widget, &press);
}
}  // namespace

// The key that answered a message does not also answer the one its answer showed: the box shows
// it until a key pressed for it, and a key held down (its repeats) answers nothing. Space is no
// key of the box.
TEST_F(MessageDlgTest, TheKeyThatAnsweredAMessageLeavesTheNextOneShown)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Hides the fixture's window of the same name inside the loop.
        AskAgain owner;
        owner.box = box.get();
        box->ShowMessage("第一个问题", 33, &owner, 1, 0, 1);
        PressKey(box->GetWidget(), key);
        ASSERT_EQ(owner.results.size(), 1u) << key;
        EXPECT_EQ(owner.results[0].first, key == Qt::Key_Return ? 1 : 2) << key;
        const bool asked = key == Qt::Key_Return;
        EXPECT_EQ(box->IsWindowVisible() != FALSE, asked) << "the next message stays: " << key;
        // Escape answers 2, for which the sink shows no further message, so there is nothing more
        // to check.
        if (!asked)
            continue;
        EXPECT_EQ(box->GetText(), "第二个消息");
        // Neither the repeat nor Space may answer; the fresh Return after them must, with the
        // second message's value 2.
        PressRepeated(box->GetWidget(), Qt::Key_Return);
        PressKey(box->GetWidget(), Qt::Key_Space);
        EXPECT_TRUE(box->IsWindowVisible());
        EXPECT_EQ(owner.results.size(), 1u);
        PressKey(box->GetWidget(), Qt::Key_Return);
        EXPECT_FALSE(box->IsWindowVisible());
        ASSERT_EQ(owner.results.size(), 2u);
        EXPECT_EQ(owner.results[1], std::make_pair(1, 2));
    }
}

// A message without a sink can still be answered by click or key; there is just nobody to tell.
TEST_F(MessageDlgTest, NullSinkOnlyHides)
{
    box->ShowMessage("x", 33, nullptr, 0, 0, 1);
    Click(CMessageDlg::kCancel);
    EXPECT_FALSE(box->IsWindowVisible());
    box->ShowMessage("x", 33, nullptr, 0, 0, 1);
    PressKey(box->GetWidget(), Qt::Key_Return);
    EXPECT_FALSE(box->IsWindowVisible());
}

TEST_F(MessageDlgTest, CountDownPressesItsButtonAtZero)
{
    box->ShowMessage("倒计时", 64, &sink, 9, 5, 1);
    // The count starts at 5, so four ticks bring it to 4, 3, 2 and 1 with the box still up. The
    // fifth, after the loop, reaches zero and hides it.
    for (int left = 4; left >= 1; --left) {
        Tick();
        EXPECT_EQ(box->GetCountDown(), left);
        EXPECT_TRUE(box->IsWindowVisible());
    }
    Tick();
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_FALSE(box->IsCountDownRunning());
    EXPECT_TRUE(sink.results.empty());  // button 1 is no button: the box only hides

    // This time the count-down names a real button, so its end answers like a click on Cancel:
    // result 2 with user value 9.
    box->ShowMessage("倒计时", 33, &sink, 9, 2, CMessageDlg::kCancel);
    Tick();
    Tick();
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(sink.results[0], std::make_pair(2, 9));
    Tick();  // a stray tick after the end changes nothing
    EXPECT_EQ(sink.results.size(), 1u);
}

TEST_F(MessageDlgTest, CountDownRunsOnTheRealTimer)
{
    // No tick is sent by hand here: the timer that ShowMessage started has to bring the count of 1
    // to zero and press OK.
    box->ShowMessage("倒计时", 64, &sink, 3, 1, CMessageDlg::kOk);
    ASSERT_TRUE(PumpUntil([&] { return !sink.results.empty(); }, 10000));
    EXPECT_EQ(sink.results[0], std::make_pair(1, 3));
}

TEST_F(MessageDlgTest, ANewMessageIsNotAnsweredByAnEarlierCountDown)
{
    box->ShowMessage("first", 33, &sink, 1, 5, CMessageDlg::kCancel);
    // A count of 0 means no count-down, and it must also stop the one still running from the first
    // message.
    box->ShowMessage("second", 33, &sink, 2, 0, CMessageDlg::kOk);
    EXPECT_FALSE(box->IsCountDownRunning());
    // Six ticks are one more than the first message's count of 5, so a count-down left over would
    // have pressed Cancel by now.
    for (int i = 0; i < 6; ++i)
        Tick();
    EXPECT_TRUE(sink.results.empty());
    EXPECT_TRUE(box->IsWindowVisible());
}

TEST_F(MessageDlgTest, AnAnsweredMessageIsNotAnsweredAgainByItsCountDown)
{
    box->ShowMessage("question", 33, &sink, 4, 3, CMessageDlg::kCancel);
    Click(CMessageDlg::kOk);
    // Four ticks go past the count of 3. Had it kept running, a second answer with result 2 would
    // follow the click's 1.
    for (int i = 0; i < 4; ++i)
        Tick();
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(sink.results[0], std::make_pair(1, 4));
}

TEST_F(MessageDlgTest, LongTextsWrapInsideTheTextRectangle)
{
    // Returns how far below the top of the text rectangle the lowest dark pixel lies. It also
    // checks that no ink stands to the right of the rectangle, leaving out the two columns next to
    // it and the last 30 of the box.
    auto inkRows = [&](const char* text) {
        box->ShowMessage(text, 64, &sink, 0, 0, 1);
        const QImage shot = Snapshot(*box);
        const CRect& area = box->GetTextRect();
        // Stays -1 when nothing dark is found, which makes the returned value negative and fails
        // the check for at least 0.
        int lowest = -1;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (qGray(shot.pixel(x, y)) < 100)
                    lowest = y;
        for (int y = area.top; y < area.bottom + 20; ++y)
            for (int x = area.right + 2; x < shot.width() - 30; ++x)
                EXPECT_GE(qGray(shot.pixel(x, y)), 100) << "ink outside the text rectangle";
        return lowest - area.top;
    };
    const int shortText = inkRows("短消息");
    const int longText = inkRows("这是一段很长的消息文字，它比文字区域的宽度还要宽，所以要换行显示出来。");
    EXPECT_GE(shortText, 0);
    // A single line ends above row 16, so ink at row 20 or lower in the long text means that it
    // went on to a second line.
    EXPECT_LT(shortText, 16);
    EXPECT_GE(longText, 20);
}

TEST_F(MessageDlgTest, AReusedBoxShowsItsNewTextAloneAsAFreshBoxDoes)
{
    // An answered message, then the quit question: the old text must not show under it.
    box->ShowMessage("这是一段很长的旧消息文字，它比文字区域的宽度还要宽，所以要换行显示出来。", 0x40, &sink, 1, 0, 1);
    // Draws the old text before it is answered, so that there is something which could be left
    // over.
    Snapshot(*box);
    Click(CMessageDlg::kOk);
    ASSERT_FALSE(box->IsWindowVisible());
    box->ShowMessage("您决定退出大厅吗？", 0x21, &sink, 2, 0, 1);
    const CRect& area = box->GetTextRect();
    // QRect takes a width and a height where CRect keeps right and bottom edges.
    const QRect text(area.left, area.top, area.Width(), area.Height());
    const QImage reused = Snapshot(*box).copy(text);
    // The comparison box has never shown another message. It gets the same owner, text and flags,
    // so the text areas must agree pixel for pixel.
    CMessageDlg fresh(&owner);
    ASSERT_TRUE(fresh.Create(&owner));
    fresh.ShowMessage("您决定退出大厅吗？", 0x21, &sink, 2, 0, 1);
    EXPECT_EQ(reused, Snapshot(fresh).copy(text));
}
