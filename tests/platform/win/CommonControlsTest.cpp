// The common-control stand-ins: image lists, the header control and tooltips.
#include "tests/fixtures/TestCanvas.h"
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/Cursor.h"
#include "platform/win/HeaderCtrl.h"
#include "platform/win/ImageList.h"
#include "platform/win/Rgn.h"
#include "platform/win/Screen.h"
#include "platform/win/ToolTipCtrl.h"

#include <QWidget>
#include <string>

namespace {
// A strip of count cells of w x h: cell i is the colour colors[i], with the key colour in its
// top-left pixel.
HBITMAP Strip(int w, int h, std::vector<COLORREF> colors, COLORREF key)
{
    // The pixels are painted at 32 bits and the bitmap is made from them at 24. Cells sit side by
    // side: for two cells of 4 x 3 the image is 8 x 3, and pixel x of cell 1 lands at column 4 +
    // x. The caller gets a raw handle and has to give it an owner, as the test does with Attach.
    QImage image(w * static_cast<int>(colors.size()), h, QImage::Format_RGB32);
    // The loops write each pixel of the image, because a QImage built from a size starts with
    // undefined contents.
    for (size_t i = 0; i < colors.size(); ++i)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(static_cast<int>(i) * w + x, y, ColorToRgb(x == 0 && y == 0 ? key : colors[i]));
    return CreateBitmapFromImage(image, 24);
}

TEST(ImageListTest, MaskedStripIsCutIntoImagesAndTheKeyColourStaysOut)
{
    // A plain TEST has no fixture to set the application up, so it is started here before any
    // bitmap or canvas is made.
    EnsureWinApp();
    CImageList list;
    // The initial size of 1 is less than the two images added below, so the count checked later
    // has to come from the strip and not from this argument.
    ASSERT_TRUE(list.Create(4, 3, ILC_COLOR24 | ILC_MASK, 1, 5));
    CBitmap strip;
    strip.Attach(Strip(4, 3, {RGB(10, 20, 30), RGB(200, 100, 50)}, RGB(255, 0, 255)));
    // Add returns the index of the first new image, 0 in an empty list. The number of images
    // follows from the widths: a strip of 8 pixels cut into cells of 4 gives 2.
    EXPECT_EQ(list.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(list.GetImageCount(), 2);

    Canvas canvas(10, 10, RGB(1, 2, 3));
    // Drawn at (2, 2), the 4 x 3 image covers columns 2 to 5 and rows 2 to 4. So (5, 4) is its
    // last pixel and (6, 2) the first one to its right.
    EXPECT_TRUE(list.Draw(&canvas.dc, 1, POINT{2, 2}, ILD_NORMAL));
    EXPECT_EQ(canvas.dc.GetPixel(2, 2), RGB(1, 2, 3));  // the key pixel
    EXPECT_EQ(canvas.dc.GetPixel(3, 2), RGB(200, 100, 50));
    EXPECT_EQ(canvas.dc.GetPixel(5, 4), RGB(200, 100, 50));
    EXPECT_EQ(canvas.dc.GetPixel(6, 2), RGB(1, 2, 3));  // beyond the image
    // Valid indexes are 0 and 1; one equal to the count is refused.
    EXPECT_FALSE(list.Draw(&canvas.dc, 2, POINT{0, 0}, ILD_NORMAL));

    // A background colour fills the key pixels unless drawn transparently.
    list.SetBkColor(RGB(0, 255, 0));
    list.Draw(&canvas.dc, 0, POINT{0, 0}, ILD_NORMAL);
    EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(0, 255, 0));
    // This draw covers columns 5 to 8 and rows 5 to 7, which no earlier draw touched. The canvas
    // colour is therefore still there to show through the key pixel.
    list.Draw(&canvas.dc, 0, POINT{5, 5}, ILD_TRANSPARENT);
    EXPECT_EQ(canvas.dc.GetPixel(5, 5), RGB(1, 2, 3));
    EXPECT_EQ(canvas.dc.GetPixel(6, 5), RGB(10, 20, 30));

    // A list without ILC_MASK keeps every pixel.
    HIMAGELIST plain = ImageList_Create(4, 3, ILC_COLOR24, 1, 1);
    // The key colour is passed but has no effect without a mask. The strip is the one already
    // added to the first list, so finding its key pixel unchanged below also depends on that
    // earlier Add leaving the source bitmap as it was.
    EXPECT_EQ(ImageList_AddMasked(plain, strip, RGB(255, 0, 255)), 0);
    Canvas other(4, 3, RGB(0, 0, 0));
    ImageList_Draw(plain, 0, &other.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(other.dc.GetPixel(0, 0), RGB(255, 0, 255));
    // This list is a raw handle with no CImageList around it, so it has to be destroyed by hand.
    ImageList_Destroy(plain);
}

// A parent that records its header notifications and may refuse one.
class CHeaderParent : public CRecorderWnd {
public:
    // The values are copied out while the notification is being handled, so a test can look at
    // them afterwards without following the sender's pointers.
    struct Note {
        UINT code;
        int item;
        int width;  // -1 without a width
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            // Each WM_NOTIFY is read as an NMHEADER, which holds as long as a header control is
            // the only child that notifies this window.
            auto* header = reinterpret_cast<NMHEADER*>(lParam);
            // The item pointer may be null, and cxy means something only when the mask has
            // HDI_WIDTH, so both are tested before the width is read.
            int width = header->pitem && (header->pitem->mask & HDI_WIDTH) ? header->pitem->cxy : -1;
            // The note is stored before the refusal is decided, so a refused notification still
            // appears in the list once.
            notes.push_back({header->hdr.code, header->iItem, width});
            if (header->hdr.code == refuse)
                return TRUE;
            return 0;
        }
        return CRecorderWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Note> notes;
    // The one notification code to answer with TRUE. Zero refuses nothing, since header
    // notification codes are not zero.
    UINT refuse = 0;
};

// A header subclass that counts the inserts it sees before the header does.
class CCountingHeader : public CHeaderCtrl {
public:
    // The count moves only if InsertItem travels as a message through this virtual WindowProc. An
    // insert that went straight into the control would leave it at 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == HDM_INSERTITEMA)
            ++inserts;
        return CHeaderCtrl::WindowProc(message, wParam, lParam);
    }
    int inserts = 0;
};

// Gives each test a header 24 pixels high and 400 wide, with no items, inside a top-level parent
// that records its notifications. A failed ASSERT in SetUp keeps the test body from running on
// windows that were not created.
class HeaderTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(RECT{0, 0, 400, 200}));
        ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS, RECT{0, 0, 400, 24}, &parent, 5));
    }
    // Inserts an item with a width, a text and a left-aligned format. The const_cast is there
    // because HDITEM holds a non-const pointer. The result of the insert is not checked here;
    // tests look at the count or the layout instead.
    void Add(int index, int width, const char* text)
    {
        HDITEM item{HDI_WIDTH | HDI_TEXT | HDI_FORMAT,
                    width,
                    const_cast<char*>(text),
                    nullptr,
                    0,
                    HDF_LEFT | HDF_STRING,
                    0,
                    0,
                    0};
        header.InsertItem(index, &item);
    }
    // Sends a left-button event in the header's own coordinates. Qt wants the buttons held after
    // the event, so a release passes none, while a move passes the left button and therefore
    // counts as a drag. The default y of 10 lies within the 24 rows of the header.
    void Mouse(QEvent::Type type, int x, int y = 10)
    {
        SendMouse(header.GetWidget(), type, Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, QPoint(x, y));
    }
    // Reads an item's text through a buffer of 64 bytes. The buffer starts zeroed, so a GetItem
    // that writes nothing gives an empty string.
    std::string Text(int index)
    {
        char buffer[64] = {};
        HDITEM item{HDI_TEXT, 0, buffer, nullptr, 64, 0, 0, 0, 0};
        header.GetItem(index, &item);
        return buffer;
    }
    // Declared before the header so that it is destroyed after it: members go in reverse order,
    // and the child must not outlive its parent.
    CHeaderParent parent;
    CCountingHeader header;
};

TEST_F(HeaderTest, ItemsInsertDeleteAndLayOutLeftToRight)
{
    Add(0, 50, "a");
    Add(5, 70, "b");  // beyond the count: appended
    // Inserting at 0 pushes the others right: the order becomes c (30), a (50), b (70), with right
    // edges at 30, 80 and 150.
    Add(0, 30, "c");
    EXPECT_EQ(header.inserts, 3);
    ASSERT_EQ(header.GetItemCount(), 3);
    EXPECT_EQ(Text(0), "c");
    EXPECT_EQ(Text(1), "a");
    EXPECT_EQ(Text(2), "b");
    CRect rect;
    ASSERT_TRUE(header.GetItemRect(2, &rect));
    // Item 2 begins where the two before it end, 30 + 50 = 80, and ends at 80 + 70 = 150.
    EXPECT_EQ(rect, CRect(80, 0, 150, 24));
    EXPECT_TRUE(header.DeleteItem(0));
    EXPECT_FALSE(header.DeleteItem(5));
    EXPECT_EQ(Text(0), "a");
    header.GetItemRect(1, &rect);
    // With c gone the rest move left by its 30 pixels, so b now runs from 50 to 120.
    EXPECT_EQ(rect, CRect(50, 0, 120, 24));

    struct Case {
        POINT at;
        UINT flags;
        int item;
    };
    // The items end at 50 and 120. Both 48 and 52 hit the divider at 50, which can be caught from
    // either side and belongs to the item on its left. 300 is past the last item but still inside
    // the 400-wide header, and row 30 is under its 24 rows.
    for (const Case& c : std::vector<Case>{{{10, 5}, HHT_ONHEADER, 0},
                                           {{48, 5}, HHT_ONDIVIDER, 0},
                                           {{52, 5}, HHT_ONDIVIDER, 0},
                                           {{60, 5}, HHT_ONHEADER, 1},
                                           {{300, 5}, HHT_NOWHERE, -1},
                                           {{-1, 5}, HHT_TOLEFT, -1},
                                           {{10, 30}, HHT_BELOW, -1}}) {
        HDHITTESTINFO info{c.at, 0, 0};
        EXPECT_EQ(header.HitTest(&info), c.item) << c.at.x << "," << c.at.y;
        EXPECT_EQ(info.flags, c.flags) << c.at.x << "," << c.at.y;
    }

    // Layout fills pos with the place for the header and moves the top of space down by the same
    // height. Since space starts at 0, its new top equals pos.cy.
    RECT space{0, 0, 400, 300};
    WINDOWPOS pos{};
    HDLAYOUT layout{&space, &pos};
    EXPECT_TRUE(header.Layout(&layout));
    EXPECT_GT(pos.cy, 10);
    EXPECT_EQ(space.top, pos.cy);
}

TEST_F(HeaderTest, DividerDragTracksThenEndsAndChangesTheWidth)
{
    Add(0, 50, "a");
    Add(1, 60, "b");
    // The press is one pixel left of the divider at 50, and that offset is kept for the whole
    // drag: the width is 50 + (x - 49), so 60 gives 61, 70 gives 71 and the release at 75 gives
    // 76.
    Mouse(QEvent::MouseButtonPress, 49);
    Mouse(QEvent::MouseMove, 60);
    Mouse(QEvent::MouseMove, 70);
    Mouse(QEvent::MouseButtonRelease, 75);
    std::vector<std::tuple<UINT, int, int>> got;
    for (const auto& n : parent.notes)
        got.emplace_back(n.code, n.item, n.width);
    // The order is part of the check. The item's change is announced only after HDN_ENDTRACK, not
    // at each step, and the final width comes from the release position rather than from the last
    // move.
    std::vector<std::tuple<UINT, int, int>> want{{HDN_BEGINTRACK, 0, 50},   {HDN_TRACK, 0, 61},
                                                 {HDN_TRACK, 0, 71},        {HDN_ENDTRACK, 0, 76},
                                                 {HDN_ITEMCHANGING, 0, 76}, {HDN_ITEMCHANGED, 0, 76}};
    EXPECT_EQ(got, want);
    HDITEM item{HDI_WIDTH, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
    header.GetItem(0, &item);
    EXPECT_EQ(item.cxy, 76);
    // The mouse capture must be gone once the button is up, or later mouse input would still go to
    // the header.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // A refused start tracks nothing; a clipped cursor bounds the width.
    parent.notes.clear();
    parent.refuse = HDN_BEGINTRACK;
    Mouse(QEvent::MouseButtonPress, 76);
    Mouse(QEvent::MouseMove, 90);
    Mouse(QEvent::MouseButtonRelease, 90);
    // The single note is the refused HDN_BEGINTRACK itself. The move and the release after it add
    // neither tracking nor a click.
    ASSERT_EQ(parent.notes.size(), 1u);
    parent.refuse = 0;
    parent.notes.clear();
    POINT origin{0, 0};
    header.ClientToScreen(&origin);
    // ClipCursor works in screen coordinates, hence the conversion. The right edge is exclusive,
    // so the last reachable column is 100. The press at 76 is exactly on the divider, with no
    // offset, so a move to 150 is held at 100 and gives a width of 100.
    RECT clip{origin.x + 40, origin.y, origin.x + 101, origin.y + 24};
    ClipCursor(&clip);
    Mouse(QEvent::MouseButtonPress, 76);
    Mouse(QEvent::MouseMove, 150);
    Mouse(QEvent::MouseButtonRelease, 150);
    // The clip is not tied to the header, so it is lifted here before it can affect mouse
    // positions in other tests.
    ClipCursor(nullptr);
    header.GetItem(0, &item);
    EXPECT_EQ(item.cxy, 100);
}

TEST_F(HeaderTest, ClicksOnItemsAndDoubleClicksOnDividers)
{
    Add(0, 50, "a");
    Add(1, 60, "b");
    // Item a covers 0 to 50 and b covers 50 to 110, so 80 is in b and 20 in a. Press and release
    // in the same item make a click.
    Mouse(QEvent::MouseButtonPress, 80);
    Mouse(QEvent::MouseButtonRelease, 80);
    Mouse(QEvent::MouseButtonPress, 20);
    Mouse(QEvent::MouseMove, 80);  // left the pressed item: no click
    Mouse(QEvent::MouseButtonRelease, 80);
    // The double clicks are sent without the press and release that come with real ones, so no
    // click notes appear beside them. 50 is the divider of item 0, and 20 is its middle part.
    Mouse(QEvent::MouseButtonDblClick, 50);
    Mouse(QEvent::MouseButtonDblClick, 20);
    std::vector<std::pair<UINT, int>> got;
    for (const auto& n : parent.notes)
        got.emplace_back(n.code, n.item);
    std::vector<std::pair<UINT, int>> want{{HDN_ITEMCLICK, 1}, {HDN_DIVIDERDBLCLICK, 0}, {HDN_ITEMDBLCLICK, 0}};
    EXPECT_EQ(got, want);
}

// Records tooltip notifications and supplies the text of callback tools. The answer is copied into
// szText, a fixed array of 80 characters in NMTTDISPINFO, so it must stay shorter than that.
class CToolOwner : public CRecorderWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            codes.push_back(header->code);
            if (header->code == TTN_NEEDTEXT)
                std::strcpy(reinterpret_cast<NMTTDISPINFO*>(lParam)->szText, answer.c_str());
            return 0;
        }
        return CRecorderWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> codes;
    std::string answer;
};

class ToolTipTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(owner.CreateTop(RECT{0, 0, 300, 200}, WS_VISIBLE));
        ASSERT_TRUE(tip.Create(&owner));
        // A delay of 20 ms keeps the waits short. Pumping for 100 ms is then five times the delay,
        // long enough to conclude that no tip is coming.
        tip.SetDelayTime(TTDT_INITIAL, 20);
    }
    // Hands the tip a mouse message in the owner's client coordinates. The tests move no real
    // pointer; these relayed messages are what tells the tip where the mouse is.
    void Relay(UINT message, int x, int y)
    {
        MSG msg{owner.m_hWnd, message, 0, MAKELPARAM(x, y), {}};
        tip.RelayEvent(&msg);
    }
    CToolOwner owner;
    CToolTipCtrl tip;
};

TEST_F(ToolTipTest, ATipShowsAfterTheDelayOnItsToolAndHidesWhenLeftOrPressed)
{
    // The rectangles meet at column 100, which belongs to the right one. The points used below are
    // 10 and 20 in the left tool, 150 in the right one and 250 in neither.
    RECT left{0, 0, 100, 100}, right{100, 0, 200, 100};
    ASSERT_TRUE(tip.AddTool(&owner, "左边", &left, 1));
    ASSERT_TRUE(tip.AddTool(&owner, LPSTR_TEXTCALLBACK, &right, 2));
    EXPECT_EQ(tip.GetToolCount(), 2);
    owner.answer = "right";

    Relay(WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(tip.GetShownText(), "");  // not before the delay
    ASSERT_TRUE(PumpUntil([&] { return !tip.GetShownText().empty(); }));
    EXPECT_EQ(tip.GetShownText(), "左边");
    CRect place;
    tip.GetWindowRect(&place);
    POINT mouse{10, 10};
    owner.ClientToScreen(&mouse);
    EXPECT_EQ(place.left, mouse.x);
    EXPECT_GT(place.top, mouse.y);

    Relay(WM_MOUSEMOVE, 150, 10);  // the next tool asks its window for the text
    // Waits for the exact text, since a wait for any text could end at once on the left tool's
    // tip.
    ASSERT_TRUE(PumpUntil([&] { return tip.GetShownText() == "right"; }));
    EXPECT_NE(std::find(owner.codes.begin(), owner.codes.end(), TTN_NEEDTEXT), owner.codes.end());
    EXPECT_NE(std::find(owner.codes.begin(), owner.codes.end(), TTN_SHOW), owner.codes.end());

    Relay(WM_LBUTTONDOWN, 150, 10);
    EXPECT_EQ(tip.GetShownText(), "");
    Relay(WM_MOUSEMOVE, 151, 10);  // still on the pressed tool: no tip
    PumpFor(100);
    EXPECT_EQ(tip.GetShownText(), "");
    // The press silences its tool until the mouse has left it, so the path goes over empty ground
    // before it enters the left tool.
    Relay(WM_MOUSEMOVE, 250, 10);  // off every tool
    Relay(WM_MOUSEMOVE, 20, 10);
    ASSERT_TRUE(PumpUntil([&] { return !tip.GetShownText().empty(); }));
    Relay(WM_MOUSEMOVE, 250, 10);
    EXPECT_EQ(tip.GetShownText(), "");

    owner.answer = "";  // an empty answer shows nothing
    Relay(WM_MOUSEMOVE, 150, 10);
    PumpFor(100);
    EXPECT_EQ(tip.GetShownText(), "");
}

// A tip goes with its tool's window, with no mouse message to tell it: when that window or one
// around it is hidden or destroyed; a tracked tip (an edit's balloon) too. (Deactivation needs a
// display whose tips take no activation: XDisplayTest.)
TEST_F(ToolTipTest, ATipGoesWhenItsToolsWindowIsHiddenOrDestroyed)
{
    // The end function takes away the box, its page or the owner, by hiding or destroying a
    // window. The tool belongs to the box in each case.
    struct Case {
        const char* name;
        bool tracked;
        std::function<void(CRecorderWnd& page, CRecorderWnd& box)> end;
    };
    const Case cases[] = {
        {"the box hidden", false, [](CRecorderWnd&, CRecorderWnd& box) { box.ShowWindow(SW_HIDE); }},
        {"its page hidden", false, [](CRecorderWnd& page, CRecorderWnd&) { page.ShowWindow(SW_HIDE); }},
        {"the box destroyed", false, [](CRecorderWnd&, CRecorderWnd& box) { box.DestroyWindow(); }},
        {"the window hidden", false, [&](CRecorderWnd&, CRecorderWnd&) { owner.ShowWindow(SW_HIDE); }},
        {"tracked, its page hidden", true, [](CRecorderWnd& page, CRecorderWnd&) { page.ShowWindow(SW_HIDE); }},
        {"tracked, the box destroyed", true, [](CRecorderWnd&, CRecorderWnd& box) { box.DestroyWindow(); }},
    };
    for (const Case& c : cases) {
        // One case hides the owner, so it is shown again before new children are put in it.
        owner.ShowWindow(SW_SHOW);
        CRecorderWnd page, box;
        ASSERT_TRUE(page.CreateChild(&owner, 1, RECT{0, 0, 300, 200}));
        ASSERT_TRUE(box.CreateChild(&page, 2, RECT{10, 10, 110, 33}));
        char text[] = "昵称由4到16个字符组成";
        // Without TTF_IDISHWND the 7 is a plain id, and the tool is known by the box's handle
        // together with that id. The same structure therefore serves to add, activate and remove
        // it.
        TOOLINFO tool{sizeof(TOOLINFO), TTF_TRACK | TTF_ABSOLUTE, box.m_hWnd, 7, {}, nullptr, text, 0, nullptr};
        if (c.tracked) {
            ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool)));
            tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(50, 60));
            tip.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
        } else {
            ASSERT_TRUE(tip.AddTool(&box, text));
            // The message is built for the box, in its own coordinates; the fixture's Relay would
            // name the owner instead.
            MSG move{box.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), {}};
            tip.RelayEvent(&move);
        }
        ASSERT_TRUE(PumpUntil([&] { return !tip.GetShownText().empty(); })) << c.name;
        c.end(page, box);
        // Nothing is pumped between the ending and this check, so the tip has to be gone by the
        // time the hide or destroy call returns.
        EXPECT_EQ(tip.GetShownText(), "") << c.name;
        EXPECT_FALSE(tip.IsWindowVisible()) << c.name;
        // The tip control is shared by the cases, so each one removes its tool. The box may
        // already be destroyed here, and the results are not checked.
        if (c.tracked)
            tip.SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tool));
        else
            tip.DelTool(&box);
    }
}

TEST_F(ToolTipTest, TipsNearTheScreensEdgeArePlacedInsideTheWorkArea)
{
    const RECT area{0, 0, 320, 210};
    SetWorkAreaOverride(&area);
    // The override is global. A destructor clears it even when an ASSERT returns early, and
    // because restore is declared after area, area is still alive at that moment.
    struct Restore {
        ~Restore() { SetWorkAreaOverride(nullptr); }
    } restore;
    const std::string text = "靠近屏幕右下角的一段提示文字";
    RECT corner{250, 150, 300, 200};
    ASSERT_TRUE(tip.AddTool(&owner, text.c_str(), &corner, 1));
    TOOLINFO tracked{sizeof(TOOLINFO),
                     TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE,
                     owner.m_hWnd,
                     reinterpret_cast<uintptr_t>(owner.m_hWnd),
                     {},
                     nullptr,
                     const_cast<char*>(text.c_str()),
                     0,
                     nullptr};
    ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tracked)));
    // Checks the tip's current screen rectangle against the work area and returns it for further
    // checks. It uses EXPECT because ASSERT needs a function that returns void.
    auto inside = [&] {
        CRect place;
        tip.GetWindowRect(&place);
        EXPECT_GE(place.left, area.left);
        EXPECT_GE(place.top, area.top);
        EXPECT_LE(place.right, area.right);
        EXPECT_LE(place.bottom, area.bottom);
        return place;
    };
    // Under the mouse there is no room below: the tip goes above the tool.
    Relay(WM_MOUSEMOVE, 295, 195);
    ASSERT_TRUE(PumpUntil([&] { return tip.GetShownText() == text; }));
    POINT toolTop{0, corner.top};
    owner.ClientToScreen(&toolTop);
    EXPECT_LE(inside().bottom, toolTop.y);
    // (10, 10) is outside the corner tool, so its tip goes away first. Both tools have the same
    // text, and the text check below could not tell them apart otherwise.
    Relay(WM_MOUSEMOVE, 10, 10);
    // A tracking tip put at the corner.
    tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(315, 205));
    tip.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tracked));
    EXPECT_EQ(tip.GetShownText(), text);
    inside();
    tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(318, 10));  // moved while shown
    inside();
}

TEST_F(ToolTipTest, ABalloonPointsItsStemAtTheMouseAndShowsItsTitle)
{
    CToolTipCtrl balloon;
    ASSERT_TRUE(balloon.Create(&owner, TTS_BALLOON));
    balloon.SetDelayTime(TTDT_INITIAL, 20);
    balloon.SetMaxTipWidth(300);
    balloon.SetTipBkColor(RGB(242, 246, 251));
    balloon.SetTipTextColor(RGB(76, 76, 76));
    RECT all{0, 0, 300, 200};
    ASSERT_TRUE(balloon.AddTool(&owner, "您可以用QQ或手机号作为您的用户名，这样更好记。", &all, 1));
    // Shows the balloon without a title and returns its size as the measure for the titled one.
    // The message goes to the balloon directly because Relay feeds the fixture's own tip.
    const CSize plain = [&] {
        MSG msg{owner.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(40, 30), {}};
        balloon.RelayEvent(&msg);
        EXPECT_TRUE(PumpUntil([&] { return !balloon.GetShownText().empty(); }));
        CRect place;
        balloon.GetWindowRect(&place);
        // The stem's tip is the mouse: the balloon hangs below it.
        POINT mouse{40, 30};
        owner.ClientToScreen(&mouse);
        EXPECT_EQ(place.top, mouse.y);
        EXPECT_LE(place.left, mouse.x);
        EXPECT_GT(place.right, mouse.x);
        return place.Size();
    }();
    // A title with an icon makes the balloon taller; its colours fill it.
    EXPECT_TRUE(balloon.SetTitle(TTI_INFO, "用户名"));
    CRect place;
    // Read with no pumping after SetTitle, so a balloon already on show has to resize at once.
    balloon.GetWindowRect(&place);
    EXPECT_GT(place.Height(), plain.cy);
    const QImage shot = balloon.GetWidget()->grab().toImage();
    // The mask drops the alpha byte. The sampled point, 10 rows below the centre, must fall on
    // background and not on a letter, so other texts may need another point.
    EXPECT_EQ(shot.pixel(place.Width() / 2, place.Height() / 2 + 10) & 0xFFFFFF, qRgb(242, 246, 251) & 0xFFFFFF);
    // GetWindowRgn copies into a region that already exists, so an empty one is made first and
    // deleted at the end.
    HRGN shape = CreateRegionHandle(QRegion());
    ASSERT_NE(balloon.GetWindowRgn(shape), ERROR);
    EXPECT_FALSE(shape->region.contains(QPoint(0, 0)));  // a rounded corner, and the stem above
    EXPECT_TRUE(shape->region.contains(QPoint(place.Width() / 2, place.Height() / 2)));
    ::DeleteObject(shape);
}

TEST_F(ToolTipTest, ATrackingToolShowsWhereItIsPutAndOnlyWhenActivated)
{
    TOOLINFO info{sizeof(TOOLINFO),
                  TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE,
                  owner.m_hWnd,
                  reinterpret_cast<uintptr_t>(owner.m_hWnd),
                  {},
                  nullptr,
                  LPSTR_TEXTCALLBACK,
                  0,
                  nullptr};
    ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
    owner.answer = "tracked";
    // The mouse rests on the tool for three times the delay. A tracking tool must ignore it and
    // wait for TTM_TRACKACTIVATE.
    Relay(WM_MOUSEMOVE, 10, 10);
    PumpFor(60);
    EXPECT_EQ(tip.GetShownText(), "");
    tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(40, 50));
    tip.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
    // Checked without pumping: activation shows the tip immediately, with no delay, and asks the
    // owner for the text on the way.
    EXPECT_EQ(tip.GetShownText(), "tracked");
    CRect place;
    tip.GetWindowRect(&place);
    EXPECT_EQ(place.TopLeft(), CPoint(40, 50));
    tip.SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(tip.GetShownText(), "");
}
}  // namespace
