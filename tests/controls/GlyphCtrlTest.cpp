// The level, signal and identity pictures: glyph places, the signal's ping worker, the badges.
#include "SkinFixture.h"

#include "controls/IdentityCtrl.h"
#include "controls/LevelCtrl.h"
#include "controls/SignalCtrl.h"
#include "foundation/util/LocalPlayer.h"

#include <condition_variable>
#include <mutex>

namespace {
// Glyph i of the strip is one colour of its own: (20 * i, 100, 200 - 20 * i).
COLORREF GlyphColour(int i)
{
    // Red rises by 20 for each glyph, so one pixel identifies it. The blue part stays in range
    // only up to i = 10, enough for the strips of 5 and 10 used here.
    return RGB(20 * i, 100, 200 - 20 * i);
}

// Owns the parent window and makes glyph strips whose pixels tell which glyph was drawn where.
class GlyphTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 200), WS_VISIBLE));
    }
    void TearDown() override
    {
        // The ping function is shared by all signal controls and may capture locals of a test, so
        // it must not stay set once the test is over.
        CSignalCtrl::SetPingFunction(nullptr);
        parent.DestroyWindow();
        SkinTest::TearDown();
    }
    // A strip of count glyphs, width x 16 each.
    void LoadStrip(CImage* strip, int count, int width)
    {
        QImage image(count * width, 16, QImage::Format_ARGB32);
        // x / width is the index of the glyph that the column belongs to. The alpha byte is set
        // because an ARGB32 pixel without it would be transparent.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < 16; ++y)
                image.setPixel(x, y, ColorToRgb(GlyphColour(x / width)) | 0xFF000000);
        const std::string path = Resource("strip" + std::to_string(count) + ".png");
        ASSERT_TRUE(image.save(QString::fromStdString(path)));
        ASSERT_TRUE(LoadImageFile(strip, path.c_str(), true));
    }
    CRecorderWnd parent;
};
}  // namespace

TEST_F(GlyphTest, DigitsAreDrawnLeftToRightWithTheSpacing)
{
    CImage strip;
    LoadStrip(&strip, 10, 12);
    CLevelCtrl level;
    ASSERT_TRUE(level.Create(&strip, 10, "305", 1, 20, 30, 0, 0, &parent));
    CRect rect;
    level.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    // The width is 3 x 12 = 36 without the spacing, so the window ends at 56.
    EXPECT_EQ(rect, CRect(20, 30, 56, 46));
    const QImage shot = Snapshot(level);
    // With a spacing of 1 the glyphs start at 0, 13 and 26. The probes sit near their edges, so a
    // missing or doubled gap would show. The last glyph is cut at the window's edge, which makes
    // 35 its last visible column.
    EXPECT_EQ(PixelAt(shot, 0, 8), GlyphColour(3));
    EXPECT_EQ(PixelAt(shot, 11, 8), GlyphColour(3));
    EXPECT_EQ(PixelAt(shot, 13, 8), GlyphColour(0));
    EXPECT_EQ(PixelAt(shot, 24, 8), GlyphColour(0));
    EXPECT_EQ(PixelAt(shot, 26, 8), GlyphColour(5));
    EXPECT_EQ(PixelAt(shot, 35, 8), GlyphColour(5));
}

TEST_F(GlyphTest, CreateRefusesWhatCannotBeDrawn)
{
    CImage strip, empty;
    LoadStrip(&strip, 10, 12);
    CLevelCtrl level;
    EXPECT_FALSE(level.Create(&empty, 10, "1", 0, 0, 0, 0, 0, &parent));
    EXPECT_FALSE(level.Create(nullptr, 10, "1", 0, 0, 0, 0, 0, &parent));
    // The glyph width is the strip's width divided by the count, so a count of zero has no
    // meaning.
    EXPECT_FALSE(level.Create(&strip, 0, "1", 0, 0, 0, 0, 0, &parent));
    EXPECT_FALSE(level.Create(&strip, 10, "", 0, 0, 0, 0, 0, &parent));
    // A refused Create leaves no window behind, whichever argument was wrong.
    EXPECT_EQ(level.m_hWnd, nullptr);
}

TEST_F(GlyphTest, ADigitBeyondTheStripLeavesItsPlaceEmpty)
{
    CImage strip;
    LoadStrip(&strip, 5, 10);
    CSignalCtrl signal;
    ASSERT_TRUE(signal.Create(&strip, 5, "4", 0, 0, 0, 0, 0, &parent));
    CLevelCtrl level;
    ASSERT_TRUE(level.Create(&strip, 5, "72", 0, 0, 20, 0, 0, &parent));  // strip width 50 / 5 x 2
    const QImage shot = Snapshot(level);
    // Glyph 7 does not exist in a strip of five. The place is compared with all five colours, so a
    // neighbouring or wrapped glyph would be noticed too.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(PixelAt(shot, 5, 8), GlyphColour(i));
    // The empty place keeps its width: glyph 2 is still drawn in 10..19.
    EXPECT_EQ(PixelAt(shot, 15, 8), GlyphColour(2));
}

TEST_F(GlyphTest, SignalLevelsComeByMessageAndShowAtTheNextPaint)
{
    CImage strip;
    LoadStrip(&strip, 5, 10);
    CSignalCtrl signal;
    ASSERT_TRUE(signal.Create(&strip, 5, "4", 0, 0, 0, 0, 0, &parent));
    // The values just outside 0..4. As a WPARAM, -1 becomes a huge unsigned number, and the text
    // must stay "4" for both.
    for (LPARAM bad : {5, -1}) {
        signal.SendMessage(WM_SIGNAL_LEVEL, static_cast<WPARAM>(bad), 0);
        EXPECT_EQ(signal.GetText(), "4");
    }
    signal.SendMessage(WM_SIGNAL_LEVEL, 2, 0);
    EXPECT_EQ(PixelAt(Snapshot(signal), 5, 8), GlyphColour(2));
    signal.StopPing();
    // Stopping the ping drops the picture to level 0 and does not keep the last level.
    EXPECT_EQ(PixelAt(Snapshot(signal), 5, 8), GlyphColour(0));

    struct Case {
        int32_t understood, average;
        int level;
    };
    // The cases stand on both sides of each limit: below 50 gives 4, below 100 gives 3, below 200
    // gives 2, and anything slower 1. Level 0 is for no usable answer, either understood = 0, even
    // with a good average of 20, or a negative average.
    const Case cases[] = {{0, -1, 0}, {1, -1, 0},  {0, 20, 0},  {1, 0, 4},   {1, 49, 4},  {1, 50, 3},
                          {1, 99, 3}, {1, 100, 2}, {1, 199, 2}, {1, 200, 1}, {1, 5000, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CSignalCtrl::LevelFromPing(c.understood, c.average), c.level) << c.average;
}

TEST_F(GlyphTest, EachTickPingsOnAWorkerThatPostsTheLevel)
{
    CImage strip;
    LoadStrip(&strip, 5, 10);
    // The ping function runs on the worker's thread, so hosts is guarded against the test's own
    // thread.
    std::mutex lock;
    std::vector<std::string> hosts;
    CSignalCtrl::SetPingFunction([&](const std::string& host, int32_t* average) {
        std::lock_guard<std::mutex> guard(lock);
        hosts.push_back(host);
        *average = 120;
        return 1;
    });
    CSignalCtrl signal;
    ASSERT_TRUE(signal.Create(&strip, 5, "4", 0, 0, 0, 0, 0, &parent));
    signal.StartPing("10.1.2.3");
    // The tick is sent by hand, so the test need not wait for the real timer.
    signal.SendMessage(WM_TIMER, 1000, 0);
    // The worker's result comes as a posted message, so the text changes only while messages are
    // pumped. An average of 120 lies in 100..199 and gives "2", unlike the starting "4".
    ASSERT_TRUE(PumpUntil([&] { return signal.GetText() == "2"; }));
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(hosts, std::vector<std::string>{"10.1.2.3"});
}

TEST_F(GlyphTest, AControlDestroyedWhileItsPingRunsIsLeftAlone)
{
    CImage strip;
    LoadStrip(&strip, 5, 10);
    // Shared with the worker, which may outlive the test's frame by a moment.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        // started tells the test that the worker is inside its ping; release lets that ping
        // return.
        bool started = false, release = false;
    };
    auto gate = std::make_shared<Gate>();
    // Captured by value, so the worker's copy keeps the gate alive for as long as it needs it.
    CSignalCtrl::SetPingFunction([gate](const std::string&, int32_t* average) {
        std::unique_lock<std::mutex> guard(gate->lock);
        gate->started = true;
        gate->changed.notify_all();
        gate->changed.wait(guard, [&] { return gate->release; });
        *average = 10;
        return 1;
    });
    auto signal = std::make_unique<CSignalCtrl>();
    ASSERT_TRUE(signal->Create(&strip, 5, "1", 0, 0, 0, 0, 0, &parent));
    signal->StartPing("host");
    signal->SendMessage(WM_TIMER, 1000, 0);
    {
        std::unique_lock<std::mutex> guard(gate->lock);
        // Only after this is the ping known to be running, so the reset below really destroys the
        // control in the middle of one.
        ASSERT_TRUE(WaitOn(gate->changed, guard, [&] { return gate->started; }));
    }
    // The handle is copied first, because the object that holds it is about to go.
    const HWND gone = signal->m_hWnd;
    signal.reset();
    EXPECT_FALSE(IsWindow(gone));
    // The worker now posts level 4 to the handle of a window that is gone: nothing happens, and
    // a control made afterwards gets only its own worker's level.
    CSignalCtrl::SetPingFunction([](const std::string&, int32_t* average) {
        *average = 150;
        return 1;
    });
    CSignalCtrl another;
    // Starts at "0", which differs from both the old worker's 4 and the new one's 2, so either
    // arriving would be visible.
    ASSERT_TRUE(another.Create(&strip, 5, "0", 0, 0, 0, 0, 0, &parent));
    {
        // Set under the lock, so the worker cannot miss the change between testing the condition
        // and going to sleep.
        std::lock_guard<std::mutex> guard(gate->lock);
        gate->release = true;
    }
    gate->changed.notify_all();
    // Gives the released worker time to post its level and the queue time to deliver it, should it
    // go astray.
    PumpFor(300);
    EXPECT_EQ(another.GetText(), "0");
    another.StartPing("host");
    another.SendMessage(WM_TIMER, 1000, 0);
    ASSERT_TRUE(PumpUntil([&] { return another.GetText() == "2"; }));
}

TEST_F(GlyphTest, TheBadgeFollowsIdentityAndMembership)
{
    // Each badge has one flat colour and its own width, so a pixel tells which picture is drawn
    // and the client width tells which one sized the control.
    auto badge = [&](const char* name, QRgb colour, int width) {
        QImage image(width, 14, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(Resource(name))));
    };
    badge("Identity/vip.png", qRgb(250, 200, 0), 30);
    badge("Identity/novip.png", qRgb(120, 120, 120), 20);
    RoomPlayer self;
    self.base.identity = 2;
    self.base.memberleftdays = -1;  // the membership has run out
    // Must come before Create, which takes its first picture from the local player. Identity 2
    // with -1 days left yields the grey badge, 20 wide.
    g_localPlayer.SetSelf(self);
    CIdentityCtrl identity;
    ASSERT_TRUE(identity.Create(&parent));
    CRect rect;
    identity.GetClientRect(&rect);
    EXPECT_EQ(rect, CRect(0, 0, 20, 14));
    EXPECT_EQ(PixelAt(Snapshot(identity), 5, 5), RGB(120, 120, 120));
    // The same identity given directly selects the other picture, although the player's membership
    // has still run out.
    identity.SetIdentity(2);
    identity.Invalidate();
    EXPECT_EQ(PixelAt(Snapshot(identity), 5, 5), RGB(250, 200, 0));
    identity.GetClientRect(&rect);
    EXPECT_EQ(rect.Width(), 20);  // the size stays
    identity.SetIdentity(1);
    identity.Invalidate();
    EXPECT_EQ(PixelAt(Snapshot(identity), 5, 5), RGB(120, 120, 120));
    // The local player is global, so it is put back to a default one for the tests that follow.
    g_localPlayer.SetSelf(RoomPlayer());
}
