// The room props bar: its size and buttons, the second row's switch, the presses it forwards to the
// room window and the tooltips it takes from the mall's table.
#include "PanelFixture.h"

#include "lobby/clients/PropTable.h"
#include "lobby/rooms/page/RoomPropsCtrl.h"

#include <QPainter>

#include <cstdio>
#include <vector>

namespace roompropstest {

constexpr int32_t kArea = 1;
constexpr int kSmall[] = {1010, 1011, 1012, 1013};
constexpr int kLarge[] = {1020, 1021, 1022, 1023};

class RoomPropsCtrlTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        RoomPlayer self;
        self.areaid = kArea;
        g_localPlayer.SetSelf(self);
        g_mallprop.Clear();
        // Item 1003 is not on sale in this area; 1022 only in another one.
        PutItem(1004, kArea, "查找好友正在哪个房间、哪张桌子。");
        PutItem(1012, kArea, "小金币：送给同桌的玩家。");
        PutItem(1020, kArea, "一堆铜币。");
        PutItem(1022, 2, "别的区的金币。");
        ASSERT_TRUE(m_bar.Create(CRoomPropsCtrl::IDD, &m_parent));
        m_bar.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        m_bar.DestroyWindow();
        g_mallprop.Clear();
        PanelTest::TearDown();
    }

    static void PutItem(int32_t itemid, int32_t areaid, const char* desc)
    {
        PropInfo item{};
        item.itemid = itemid;
        item.propareaid = areaid;
        std::snprintf(item.desc, sizeof item.desc, "%s", desc);
        g_mallprop.Put(MakePropKey(itemid, areaid), item);
    }

    bool Shown(int id) { return m_bar.Button(id)->IsWindowVisible() != FALSE; }
    // The presses that reached the room window (posted, some through the bar), in order, once there
    // are as many as expected: the messages posted before them have all arrived by then.
    std::vector<WPARAM> Forwarded(size_t expected)
    {
        PumpUntil([&] { return m_parent.Count(WM_XPBUTTON_DOWN) >= expected; });
        std::vector<WPARAM> ids;
        for (const auto& entry : m_parent.Only({WM_XPBUTTON_DOWN}))
            ids.push_back(entry.wParam);
        return ids;
    }
    void Press(int id) { m_bar.SendMessage(WM_XPBUTTON_DOWN, static_cast<WPARAM>(id), 0); }

    CRoomPropsCtrl m_bar;
};

TEST_F(RoomPropsCtrlTest, TheBarTakesTheBackgroundsSizeAndShowsTheLargePropsFirst)
{
    const QImage background(QString::fromStdString(Resource("Prop/bkgnd.png")));
    CRect client;
    m_bar.GetClientRect(&client);
    EXPECT_EQ(client.Width(), background.width());
    EXPECT_EQ(client.Height(), background.height());
    EXPECT_EQ(m_bar.GetPage(), CRoomPropsCtrl::kLargePage);
    for (int id : {115, 116, 117, 118, 119, 120, 1020, 1021, 1022, 1023})
        EXPECT_TRUE(Shown(id)) << id;
    for (int id : kSmall)
        EXPECT_FALSE(Shown(id)) << id;
    CRect button;
    m_bar.Button(1011)->GetWindowRect(&button);
    m_bar.ScreenToClient(&button);
    EXPECT_EQ(button, CRect(165, 46, 199, 80));
}

TEST_F(RoomPropsCtrlTest, TheSecondRowsArrowsSwitchItsSetAndEveryOtherPressGoesToTheRoom)
{
    Press(118);
    EXPECT_EQ(m_bar.GetPage(), CRoomPropsCtrl::kSmallPage);
    for (int id : kSmall)
        EXPECT_TRUE(Shown(id)) << id;
    for (int id : kLarge)
        EXPECT_FALSE(Shown(id)) << id;
    Press(1012);
    Press(118);
    EXPECT_EQ(m_bar.GetPage(), CRoomPropsCtrl::kLargePage);
    for (int id : kLarge)
        EXPECT_TRUE(Shown(id)) << id;
    Press(117);
    EXPECT_EQ(m_bar.GetPage(), CRoomPropsCtrl::kSmallPage);
    Press(115);
    EXPECT_EQ(m_bar.GetPage(), CRoomPropsCtrl::kSmallPage) << "the first row's arrows are the room's";
    EXPECT_EQ(Forwarded(2), (std::vector<WPARAM>{1012, 115}));

    // A real press on a button reaches the room the same way, with the bar's lParam.
    m_parent.log.clear();
    QWidget* gold = m_bar.Button(1012)->GetWidget();
    SendMouse(gold, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(10, 10));
    SendMouse(gold, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(10, 10));
    EXPECT_EQ(Forwarded(1), std::vector<WPARAM>{1012});
}

TEST_F(RoomPropsCtrlTest, EachPropButtonShowsItsMallItemsDescriptionOfTheLocalArea)
{
    CSuperTooltip& tip = m_bar.Tooltip();
    EXPECT_EQ(TipText(tip, m_bar.Button(120)), "查找好友正在哪个房间、哪张桌子。");
    EXPECT_EQ(TipText(tip, m_bar.Button(1012)), "小金币：送给同桌的玩家。");
    EXPECT_EQ(TipText(tip, m_bar.Button(1020)), "一堆铜币。");
    EXPECT_EQ(TipText(tip, m_bar.Button(119)), "") << "item 1003 is not in the table";
    EXPECT_EQ(TipText(tip, m_bar.Button(1022)), "") << "only another area has it";
    EXPECT_EQ(tip.GetToolCount(), 3);

    // The table changes: the next rebuild follows it and keeps no old tool.
    PutItem(1003, kArea, "清除负分。");
    g_mallprop.Put(MakePropKey(1020, kArea), PropInfo{});
    m_bar.UpdateTooltips();
    EXPECT_EQ(TipText(tip, m_bar.Button(119)), "清除负分。");
    EXPECT_EQ(TipText(tip, m_bar.Button(1020)), "");
    EXPECT_EQ(tip.GetToolCount(), 4);
}

TEST_F(RoomPropsCtrlTest, BothSetsOfTheBarAreShotForTheEye)
{
    CRect client;
    m_bar.GetClientRect(&client);
    QImage shot(client.Width(), client.Height() * 2 + 4, QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawImage(0, 0, m_bar.GetWidget()->grab().toImage());
    Press(118);
    painter.drawImage(0, client.Height() + 4, m_bar.GetWidget()->grab().toImage());
    painter.end();
    SaveShot(shot, "props-bar.png");
    // The frames and buttons are drawn over the background.
    const QImage background(QString::fromStdString(Resource("Prop/bkgnd.png")));
    EXPECT_NE(shot.pixel(90, 20) & 0xFFFFFF, background.pixel(90, 20) & 0xFFFFFF);
}

}  // namespace roompropstest
