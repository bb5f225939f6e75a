// The room page's private-room page: made with the page as its empty, hidden child, gone with it.
#include "lobby/rooms/page/DlgPrivateRoom.h"
#include "lobby/rooms/page/DlgRoomPage.h"
#include "platform/win/DialogTemplate.h"
#include "tools/fixtures/WinTestApp.h"

#include <QWidget>

namespace {

// Creates the room page inside a plain popup window and checks the private room it makes: none
// before the page has its window, then a hidden child without controls, destroyed together with
// the page.
class PrivateRoomPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        ASSERT_TRUE(m_parent.CreateEx(0, "", "main", WS_POPUP, CRect(0, 0, 900, 600), nullptr, 0));
    }
    CRecorderWnd m_parent;
};

TEST_F(PrivateRoomPageTest, ThePageMakesItsEmptyPrivateRoomAsAChildThatGoesWithIt)
{
    auto page = std::make_unique<CDlgRoomPage>();
    EXPECT_EQ(page->GetPrivateRoom(), nullptr) << "made with the page's window";
    ASSERT_TRUE(page->Create(CDlgRoomPage::IDD, &m_parent));
    CDlgPrivateRoom* room = page->GetPrivateRoom();
    ASSERT_NE(room, nullptr);
    // Kept as a handle because the room pointer is no longer valid once the page is gone, while
    // IsWindow can still be asked about the handle.
    const HWND window = room->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(room->GetParent(), page.get());
    EXPECT_TRUE(room->GetStyle() & WS_CHILD);
    EXPECT_FALSE(room->IsWindowVisible());
    EXPECT_EQ(FindDialogTemplate(CDlgPrivateRoom::IDD).style & WS_CHILD, WS_CHILD);
    EXPECT_TRUE(FindDialogTemplate(CDlgPrivateRoom::IDD).controls.empty());
    int children = 0;
    // A Qt object's children can include layouts and other helpers, so only widgets count as
    // controls.
    for (QObject* child : room->GetWidget()->children())
        children += child->isWidgetType() ? 1 : 0;
    EXPECT_EQ(children, 0) << "no controls";

    page.reset();
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
