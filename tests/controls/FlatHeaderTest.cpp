// The flat header: items and separators drawn over the skin, dividers of items that cannot be
// sized, the cursor kept inside an item's width bounds while its divider is dragged, and the hot
// item following the mouse.
#include "tests/controls/SkinFixture.h"

#include "controls/FlatHeaderCtrl.h"
#include "platform/win/Cursor.h"
#include "platform/win/SysColors.h"

namespace {
constexpr COLORREF kSeparator = 0xFDB254;

class FlatHeaderTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(RECT{0, 0, 400, 100}, WS_VISIBLE));
        header = std::make_unique<CFlatHeaderCtrl>();  // after the skin: it loads its picture
        ASSERT_TRUE(header->Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS, RECT{0, 0, 300, 24}, &parent, 7));
        for (auto [text, width] : {std::pair{"昵称", 80}, std::pair{"积分", 60}, std::pair{"等级", 100}}) {
            HDITEM item{HDI_WIDTH | HDI_TEXT | HDI_FORMAT,
                        width,
                        const_cast<char*>(text),
                        nullptr,
                        0,
                        HDF_STRING | HDF_LEFT,
                        0,
                        0,
                        0};
            header->InsertItem(header->GetItemCount(), &item);
        }
        // The notification records live only while they are sent: what they say is kept here.
        parent.handler = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_NOTIFY) {
                const auto* note = reinterpret_cast<const NMHEADER*>(lParam);
                notes.emplace_back(note->hdr.code, note->iItem);
            }
            return std::nullopt;
        };
        notes.clear();
    }
    void TearDown() override
    {
        ClipCursor(nullptr);
        header.reset();
        SkinTest::TearDown();
    }
    std::vector<UINT> Notes() const
    {
        std::vector<UINT> codes;
        for (const auto& [code, item] : notes)
            codes.push_back(code);
        return codes;
    }
    static bool Has(const std::vector<UINT>& codes, UINT code)
    {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    // A mouse action at a point of the header, as the platform delivers it.
    void Mouse(QEvent::Type type, int x, Qt::MouseButtons held = Qt::LeftButton)
    {
        SendMouse(header->GetWidget(), type, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  QPoint(x, 12));
    }
    CRecorderWnd parent;
    std::unique_ptr<CFlatHeaderCtrl> header;
    std::vector<std::pair<UINT, int>> notes;  // code and item of each notification
};
}  // namespace

TEST_F(FlatHeaderTest, ItemsAreDrawnInsideTheirSpacingWithTwoColourSeparatorsBetweenThem)
{
    const QImage shot = Snapshot(*header);
    const struct {
        const char* name;
        int x, y;
        COLORREF colour;  // CLR_INVALID: the skin's own pixel
    } probes[] = {
        {"first separator", 79, 12, kSeparator},
        {"first separator's top end", 79, 3, CLR_INVALID},
        {"first highlight", 80, 12, GetSysColor(COLOR_BTNHIGHLIGHT)},
        {"second separator", 139, 12, kSeparator},
        {"after the last item", 239, 12, CLR_INVALID},
        {"after the last item's highlight", 240, 12, CLR_INVALID},
    };
    for (const auto& p : probes)
        EXPECT_EQ(PixelAt(shot, p.x, p.y), p.colour == CLR_INVALID ? SkinPixel("room_b1.bmp", p.x % 8, p.y) : p.colour)
            << p.name;
    // The first item's text starts after the spacing of 6.
    int firstInk = -1;
    for (int x = 0; x < 79 && firstInk < 0; ++x)
        for (int y = 0; y < 24; ++y)
            if (qGray(shot.pixel(x, y)) < 80) {
                firstInk = x;
                break;
            }
    EXPECT_GE(firstInk, 6);
    EXPECT_LT(firstInk, 20);
}

TEST_F(FlatHeaderTest, ADividerOfAnItemThatCannotBeSizedTakesNoDragNoDoubleClickAndShowsTheArrow)
{
    ASSERT_TRUE(header->SetItemEx(1, HeaderItemEx{0x10, 0, 0, ""}));
    HeaderItemEx ex;
    ASSERT_TRUE(header->GetItemEx(1, &ex));
    EXPECT_EQ(ex.minWidth, 60);  // its own width, both ways
    EXPECT_EQ(ex.maxWidth, 60);
    EXPECT_FALSE(header->SetItemEx(3, ex));
    const struct {
        const char* name;
        int divider;  // the x of the divider
        bool sizable;
    } cases[] = {{"sizable", 80, true}, {"fixed", 140, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse(QEvent::MouseMove, c.divider, Qt::NoButton);
        const QCursor shown = header->GetWidget()->cursor();
        EXPECT_EQ(shown.shape(), c.sizable ? Qt::SplitHCursor : Qt::ArrowCursor);
        notes.clear();
        Mouse(QEvent::MouseButtonPress, c.divider);
        Mouse(QEvent::MouseButtonRelease, c.divider, Qt::NoButton);
        EXPECT_EQ(Has(Notes(), HDN_BEGINTRACK), c.sizable);
        notes.clear();
        Mouse(QEvent::MouseButtonDblClick, c.divider);
        Mouse(QEvent::MouseButtonRelease, c.divider, Qt::NoButton);
        EXPECT_EQ(Has(Notes(), HDN_DIVIDERDBLCLICK), c.sizable);
    }
}

TEST_F(FlatHeaderTest, DraggingADividerKeepsTheCursorInsideTheItemsWidthBounds)
{
    ASSERT_TRUE(header->SetItemEx(0, HeaderItemEx{0, 50, 120, ""}));
    POINT left{0, 0};
    header->ClientToScreen(&left);
    CRect window;
    header->GetWindowRect(&window);
    const struct {
        const char* name;
        int divider;
        bool confined;
        RECT bounds;
    } cases[] = {
        {"bounded", 80, true, RECT{left.x + 50, window.top, left.x + 121, window.bottom}},
        {"unbounded", 140, false, RECT{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse(QEvent::MouseMove, c.divider, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, c.divider);
        RECT clip{};
        EXPECT_EQ(GetClipCursor(&clip) != FALSE, c.confined);
        if (c.confined) {
            EXPECT_EQ(clip.left, c.bounds.left);
            EXPECT_EQ(clip.right, c.bounds.right);
            EXPECT_EQ(clip.top, c.bounds.top);
            EXPECT_EQ(clip.bottom, c.bounds.bottom);
        }
        Mouse(QEvent::MouseButtonRelease, c.divider, Qt::NoButton);
        EXPECT_FALSE(GetClipCursor(&clip));  // freed when the button goes up
    }
}

TEST_F(FlatHeaderTest, TheHotItemFollowsTheMouseAndAPressOnItsBodyClicksIt)
{
    ASSERT_TRUE(header->SetItemEx(2, HeaderItemEx{0x10, 0, 0, ""}));
    // From a fixed divider to a sizable one and back: the cursor follows the item under the mouse.
    for (auto [x, shape] : {std::pair{240, Qt::ArrowCursor}, std::pair{80, Qt::SplitHCursor},
                            std::pair{240, Qt::ArrowCursor}, std::pair{40, Qt::ArrowCursor}}) {
        Mouse(QEvent::MouseMove, x, Qt::NoButton);
        EXPECT_EQ(header->GetWidget()->cursor().shape(), shape) << x;
    }
    // A click on the body of the hot item reports that item.
    notes.clear();
    Mouse(QEvent::MouseButtonPress, 110);
    Mouse(QEvent::MouseButtonRelease, 110, Qt::NoButton);
    EXPECT_EQ(notes, (std::vector<std::pair<UINT, int>>{{HDN_ITEMCLICK, 1}}));
}
