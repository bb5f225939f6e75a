// The link static: what a click runs, the hand cursor, the link colour.
#include "SkinFixture.h"

#include "controls/StaticLink.h"
#include "platform/win/Cursor.h"
#include "platform/win/PaintDC.h"

namespace {
// Keeps each callback as one line of text in arrival order, so a single vector comparison checks
// which callback ran, its arguments and the sequence.
struct LinkSink : IStaticLinkSink {
    void OnLinkId(int id) override { calls.push_back("id " + std::to_string(id)); }
    void OnLinkAction(int kind, std::string first, std::string second) override
    {
        calls.push_back("action " + std::to_string(kind) + " " + first + " " + second);
    }
    std::vector<std::string> calls;
};

class StaticLinkTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 100), WS_VISIBLE));
        ASSERT_TRUE(link.Create("帮助", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &parent, 7));
    }
    void TearDown() override
    {
        // The loader is static and outlives a test, while the cursor test's lambdas hold a
        // reference to a local counter; clearing it here keeps a later call from reaching that
        // dead counter.
        CStaticLink::SetHandCursorLoader(nullptr);
        link.DestroyWindow();
        parent.DestroyWindow();
    }
    // Sends only the press, so the action has to run on button down; SendMessage returns after
    // handling, so the sink can be read at once.
    void Click() { link.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }

    CRecorderWnd parent;
    CStaticLink link{0, false};
    LinkSink sink;
};
}  // namespace

TEST_F(StaticLinkTest, AClickRunsTheLinksActionByKind)
{
    link.m_link.first = "http://example.com/";
    link.m_link.second = "标题";
    link.m_link.id = 12;
    Click();  // no sink yet: nothing
    link.m_link.sink = &sink;
    // Kind 2 reports only the id, giving "id 12"; 0, 1 and even 5 pass the kind and both strings
    // on.
    for (int kind : {2, 0, 1, 5}) {
        link.m_link.kind = kind;
        Click();
    }
    EXPECT_EQ(sink.calls,
              (std::vector<std::string>{"id 12", "action 0 http://example.com/ 标题",
                                        "action 1 http://example.com/ 标题", "action 5 http://example.com/ 标题"}));
    // A plain static answers HTTRANSPARENT, which would let the mouse fall through to the parent.
    EXPECT_EQ(link.SendMessage(WM_NCHITTEST, 0, 0), HTCLIENT);
    // The parent hears nothing of the click.
    EXPECT_EQ(parent.Count(WM_COMMAND), 0u);
}

TEST_F(StaticLinkTest, TheHandCursorIsTriedOnceAndTheDefaultStaysWithoutIt)
{
    int loads = 0;
    CStaticLink::SetHandCursorLoader([&] {
        ++loads;
        // A null cursor stands for a failed load; the second WM_SETCURSOR must not retry it, so
        // the count stays at 1.
        return HCURSOR(nullptr);
    });
    const LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(link.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(link.m_hWnd), hit), FALSE);
    EXPECT_EQ(link.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(link.m_hWnd), hit), FALSE);
    EXPECT_EQ(loads, 1);
    // Setting a loader also forgets the earlier failure: the next message loads again and the
    // count goes from 1 to 2.
    CStaticLink::SetHandCursorLoader([&] {
        ++loads;
        return LoadCursor(nullptr, IDC_HAND);
    });
    EXPECT_EQ(link.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(link.m_hWnd), hit), TRUE);
    EXPECT_EQ(loads, 2);
}

TEST_F(StaticLinkTest, TextStaticsGetTheLinkColourOnATransparentGround)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const LRESULT brush = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc),
                                             reinterpret_cast<LPARAM>(link.m_hWnd));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
    // COLORREF keeps blue in the high byte: red 0x18, green 0x51, blue 0xB7.
    EXPECT_EQ(dc.GetTextColor(), COLORREF(0xB75118));
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    // Drawn over a picture, the link leaves it beside its text instead of the dialog face.
    parent.handler = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_ERASEBKGND)
            return TRUE;
        if (message != WM_PAINT)
            return std::nullopt;
        CPaintDC paint(&parent);
        paint.FillSolidRect(0, 0, 300, 100, RGB(0x20, 0x60, 0xC0));
        return 0;
    };
    parent.Invalidate();
    parent.GetWidget()->grab();  // the link turns see-through on its first paint
    PumpFor(30);
    // The point lies inside the link (x 10 to 110, y 10 to 30) but right of its short text. QRgb
    // keeps red high, so the fill reads 0x2060C0 once the mask drops alpha.
    EXPECT_EQ(parent.GetWidget()->grab().toImage().pixel(100, 20) & 0xFFFFFF, 0x2060C0u);

    CStaticLink picture(0, false);
    ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, CRect(0, 40, 50, 60), &parent, 8));
    // A fresh DC, since the first one already carries the link colour.
    CDC other;
    other.CreateCompatibleDC(nullptr);
    parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&other), reinterpret_cast<LPARAM>(picture.m_hWnd));
    EXPECT_NE(other.GetTextColor(), COLORREF(0xB75118));
    picture.DestroyWindow();
}

TEST_F(StaticLinkTest, ALinkMadeToDeleteItselfGoesWithItsWindow)
{
    // With true the object frees itself, so the pointer is dead after DestroyWindow; the fixture's
    // member link passes false.
    auto* own = new CStaticLink(0, true);
    ASSERT_TRUE(own->Create("x", WS_CHILD | WS_VISIBLE, CRect(0, 40, 50, 60), &parent, 9));
    own->DestroyWindow();  // the leak checker fails the test if it stayed
}
