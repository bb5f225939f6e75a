// Popup menus: a click chooses and posts WM_COMMAND, Escape gives nothing, submenus open,
// owner-drawn items are measured and drawn through the owner or the menu object.
#include "tools/testkit/WinTestApp.h"

#include "NoTypeInfoObject.h"

#include "platform/win/DC.h"
#include "platform/win/Menu.h"
#include "platform/win/Screen.h"
#include "platform/win/WindowHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {
// Runs once the menu shows: the top popup and the handle of the menu it shows.
void WhenShown(std::function<void(QWidget*)> step)
{
    QTimer::singleShot(0, [step] {
        ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        step(QApplication::activePopupWidget());
    });
}

void ClickItem(HMENU menu, UINT position)
{
    RECT rect{};
    ASSERT_TRUE(GetMenuItemRect(nullptr, menu, position, &rect));
    QWidget* popup = QApplication::activePopupWidget();
    const QPoint at = popup->mapFromGlobal(QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    SendMouse(popup, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
    SendMouse(popup, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    SendMouse(popup, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
}

void Key(int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(QApplication::activePopupWidget(), &press);
}

class MenuTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(owner.CreateTop(RECT{0, 0, 300, 300}, WS_VISIBLE));
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, 101, "Open\tCtrl+O");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING | MF_GRAYED, 102, "Gone");
        ASSERT_TRUE(sub.CreatePopupMenu());
        sub.AppendMenu(MF_STRING, 201, "Inner");
        menu.AppendMenu(MF_POPUP, reinterpret_cast<uintptr_t>(sub.Detach()), "More");
    }
    std::vector<WPARAM> Commands()
    {
        PumpFor(20);
        std::vector<WPARAM> out;
        for (const auto& e : owner.Only({WM_COMMAND}))
            out.push_back(e.wParam);
        return out;
    }
    CRecorderWnd owner;
    CMenu menu;
    CMenu sub;
};

TEST_F(MenuTest, AClickOnAnItemPostsItsCommand)
{
    WhenShown([&](QWidget*) { ClickItem(menu, 0); });
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 40, 50, &owner));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{101});
    EXPECT_EQ(owner.Count(WM_ENTERMENULOOP), 1u);
    EXPECT_EQ(owner.Count(WM_EXITMENULOOP), 1u);
}

TEST_F(MenuTest, EscapeAndDisabledItemsGiveNothing)
{
    WhenShown([&](QWidget*) {
        ClickItem(menu, 2);  // grayed: the menu stays
        ClickItem(menu, 1);  // the separator
        EXPECT_NE(QApplication::activePopupWidget(), nullptr);
        Key(Qt::Key_Escape);
    });
    EXPECT_FALSE(menu.TrackPopupMenu(TPM_LEFTALIGN, 40, 50, &owner));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTest, ASubmenuOpensAndItsItemIsReturned)
{
    WhenShown([&](QWidget* top) {
        ClickItem(menu, 3);  // selects "More": its submenu opens
        ASSERT_TRUE(PumpUntil([&] { return QApplication::activePopupWidget() != top; }));
        HMENU inner = ::GetSubMenu(menu, 3);
        RECT item{}, parent{};
        ASSERT_TRUE(GetMenuItemRect(nullptr, inner, 0, &item));
        ASSERT_TRUE(GetMenuItemRect(nullptr, menu, 3, &parent));
        EXPECT_GE(item.left, parent.right);
        ClickItem(inner, 0);
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 40, 50, &owner), 201);
    EXPECT_TRUE(Commands().empty());  // returned, not posted

    // The keyboard: Down twice skips the separator, Enter chooses nothing on a grayed item,
    // Up goes back to the first.
    WhenShown([&](QWidget*) {
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
        Key(Qt::Key_Up);
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 40, 50, &owner), 101);
}

// Owner-drawn items: the owner answers for one kind, the menu object for the rest.
class CDrawnMenu : public CMenu {
public:
    void MeasureItem(MEASUREITEMSTRUCT* item) override
    {
        item->itemWidth = 100;
        item->itemHeight = 30;
    }
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        states.push_back(item->itemState);
        item->hDC->FillSolidRect(&item->rcItem, RGB(0, 0, 255));
    }
    std::vector<UINT> states;
};

TEST_F(MenuTest, OwnerDrawnItemsAreSizedAndDrawnByTheMenuObject)
{
    CDrawnMenu drawn;
    ASSERT_TRUE(drawn.CreatePopupMenu());
    drawn.AppendMenu(MF_OWNERDRAW, 301, reinterpret_cast<const char*>(7));
    drawn.AppendMenu(MF_OWNERDRAW | MF_CHECKED | MF_GRAYED, 302, reinterpret_cast<const char*>(8));
    WhenShown([&](QWidget* popup) {
        RECT first{}, second{};
        ASSERT_TRUE(GetMenuItemRect(nullptr, drawn, 0, &first));
        ASSERT_TRUE(GetMenuItemRect(nullptr, drawn, 1, &second));
        EXPECT_EQ(first.right - first.left, 100 + GetSystemMetrics(SM_CXMENUCHECK) - 1);
        EXPECT_EQ(first.bottom - first.top, 30);
        EXPECT_EQ(second.top, first.bottom);
        ClickItem(drawn, 0);
        (void)popup;
    });
    EXPECT_EQ(drawn.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 301);
    ASSERT_GE(drawn.states.size(), 2u);
    EXPECT_EQ(drawn.states[1], static_cast<UINT>(ODS_GRAYED | ODS_DISABLED | ODS_CHECKED));
    EXPECT_NE(std::find(drawn.states.begin(), drawn.states.end(), static_cast<UINT>(ODS_SELECTED)), drawn.states.end());
}

// The system menu's key filter sees every key press of the application, also those for objects of
// classes without run-time type information (the web engine's, one of them while a view goes):
// it reads nothing of such an object, and the key, Alt+Space too, goes on to it.
TEST_F(MenuTest, TheSystemMenuKeyLeavesObjectsWithoutTypeInformationAlone)
{
    WatchSystemMenuKey();
    QObject owner;
    QObject* object = MakeObjectWithoutTypeInfo(&owner);
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        for (const int key : {Qt::Key_Tab, Qt::Key_Space}) {
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            EXPECT_FALSE(QCoreApplication::sendEvent(object, &press)) << key << " " << modifiers;
        }
    }
    EXPECT_EQ(KeyPressesOf(object), 4);
}

TEST(MenuHandleTest, HandlesAreCheckedAndItemsFoundByCommandOrPosition)
{
    EnsureWinApp();
    HMENU menu = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    AppendMenu(inner, MF_STRING, 7, "seven");
    AppendMenu(menu, MF_STRING, 5, "five");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<uintptr_t>(inner), "inner");
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(menu, 1), static_cast<UINT>(-1));
    EXPECT_EQ(EnableMenuItem(menu, 7, MF_GRAYED), 0u);  // found in the submenu
    EXPECT_EQ(GetMenuState(inner, 0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(menu, 99, MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(inner));  // went with its menu
    EXPECT_FALSE(DestroyMenu(menu));
    char name[16] = {};
    GetKeyNameText(static_cast<LONG>(MapVirtualKey(VK_F1 + 4, MAPVK_VK_TO_VSC) << 16), name, sizeof(name));
    EXPECT_STREQ(name, "F5");
}
}  // namespace
