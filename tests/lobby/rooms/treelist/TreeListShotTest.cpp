// The tree-list on a real display: three levels, four columns, icons, check boxes, a hot row.
#include "TreeListFixture.h"

#include "tests/support/XTestDisplay.h"

#include <QDir>
#include <QPainter>

namespace {
// Four small icons on a magenta key: a blue disc, a green square, an orange diamond, a red bar.
HIMAGELIST Icons()
{
    // The list starts with room for four 16 by 16 pictures, which is what a strip 64 pixels wide
    // holds when it is cut into cells.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLORDDB, 4, 4);
    QImage strip(64, 16, QImage::Format_RGB32);
    strip.fill(qRgb(255, 0, 255));
    QPainter painter(&strip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 90, 220));
    painter.drawEllipse(2, 2, 12, 12);
    painter.setBrush(QColor(40, 170, 60));
    // Coordinates are those of the whole strip: the second cell begins at x = 16, so a square at x
    // = 19 stands 3 pixels inside it. The diamond stays within 32 to 47 and the bar starts at 52,
    // 4 pixels into the cell at 48.
    painter.drawRect(19, 3, 10, 10);
    painter.setBrush(QColor(240, 140, 20));
    const QPoint diamond[] = {{40, 2}, {46, 8}, {40, 14}, {34, 8}};
    painter.drawPolygon(diamond, 4);
    painter.setBrush(QColor(210, 40, 40));
    painter.drawRect(52, 6, 8, 4);
    // Painting must be finished before the strip is read as a picture.
    painter.end();
    TreeListAddPicture(list, strip, RGB(255, 0, 255));
    return list;
}

// Packs a column into the word that TLM_SETCOLUMNEDITMODE takes: 6 from bit 7 up, the column
// number from bit 10 up. Column 3 gives 0x300 | 0xC00 = 0xF00.
WPARAM CheckColumn(int column)
{
    return static_cast<WPARAM>(6) << 7 | static_cast<WPARAM>(column) << 10;
}
}  // namespace

class TreeListShotTest : public TreeListTest {};

TEST_F(TreeListShotTest, AFilledTreeListWithAHotRowIsShot)
{
    // The test moves the real pointer and reads pixels back from the screen, so it cannot run
    // without a display.
    if (!OnXDisplay())
        GTEST_SKIP() << "needs the test display";
    parent.MoveWindow(100, 100, 520, 300);
    Make(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_TRACKSELECT | TVS_EDITLABELS, 520, 300);
    SetExStyle(TLS_EX_GRIDLINES);
    HIMAGELIST icons = Icons();
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(icons));
    tree.InsertColumn(0, "", -1, -1);
    tree.InsertColumn(1, "", -1, 90);
    tree.InsertColumn(2, "", 2, 70);
    tree.InsertColumn(3, "", -1, 40);
    tree.SendMessage(TLM_SETCOLUMNEDITMODE, CheckColumn(3), 0);

    const char* groups[] = {"棋牌游戏", "休闲游戏"};
    const char* games[][2] = {{"斗地主", "升级"}, {"五子棋", "连连看"}};
    // Runs on across both groups, so the eight rooms get different player counts.
    int n = 0;
    for (int g = 0; g < 2; ++g) {
        HTREEITEM group = Insert(TVI_ROOT, groups[g]);
        tree.SetItemImage(group, 0, 0);
        for (int k = 0; k < 2; ++k) {
            HTREEITEM game = Insert(group, games[g][k]);
            tree.SetItemImage(game, 1, 0);
            for (int r = 1; r <= 2; ++r) {
                char name[64];
                std::snprintf(name, sizeof name, "%s 新手房 %d", games[g][k], r);
                HTREEITEM room = Insert(game, name);
                // Room 1 gets picture 3, the red bar, and room 2 gets picture 2, the orange
                // diamond.
                tree.SetItemImage(room, 2 + (r & 1), 0);
                char players[32];
                // Evaluated from left to right as (37 * n) % 200: the first room shows 37, the
                // fifth 185 and the sixth 222 % 200 = 22.
                std::snprintf(players, sizeof players, "%d人", 37 * ++n % 200);
                tree.SetItem(room, 1, TVIF_TEXT, players, 0, 0, 0, 0, 0);
                tree.SetItem(room, 2, TVIF_TEXT, r == 1 ? "12:30" : "开赛中", 0, 0, 0, 0, 0);
                // The state picture's index sits in bits 12 to 15, so 0x2000 selects picture 2 for
                // the first room and 0x1000 picture 1 for the second.
                tree.SetItemState(room, 3, r == 1 ? 0x2000 : 0x1000, TVIS_STATEIMAGEMASK);
            }
            Expand(game, TVE_EXPAND);
        }
        Expand(group, TVE_EXPAND);
    }
    // The parent colours the hot row, as the game list does.
    HTREEITEM hot = 0;
    // Runs while messages are pumped. Comparing with the last hot item keeps repeated notes for
    // the same row from colouring it again, and a null item can never pass as the first hot one.
    parent.answer = [&](const Note& note, NMHDR*) -> LRESULT {
        if (note.code == TLN_ITEMENTER && note.newItem != hot) {
            hot = note.newItem;
            for (int c = 0; c < 4; ++c)
                tree.SendMessage(TLM_SETCELLBKCOLOR, TLCELL(hot, c), RGB(255, 236, 180));
        }
        return 0;
    };
    parent.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitExposed(parent.GetWidget()));
    const int row = static_cast<int>(tree.SendMessage(TVM_GETITEMHEIGHT));
    // Three and a half row heights down, so a height of 20 gives y = 70. The point has to be
    // turned into screen coordinates, because the pointer is moved on the screen and not in the
    // window.
    POINT over{60, row * 3 + row / 2};
    tree.ClientToScreen(&over);
    ASSERT_TRUE(XDoTool({"mousemove", "--sync", QString::number(over.x), QString::number(over.y)}));
    ASSERT_TRUE(PumpUntil([&] { return hot != 0; }));
    // The colour is set while the note is answered; the extra pumping gives the repaint time to
    // reach the screen before it is grabbed.
    PumpFor(300);
    EXPECT_EQ(tree.SendMessage(TLM_GETCELLBKCOLOR, hot, 1), static_cast<LRESULT>(RGB(255, 236, 180)));

    POINT origin{0, 0};
    tree.ClientToScreen(&origin);
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, origin.x, origin.y, 520, 300).toImage();
    const QString folder = QCoreApplication::applicationDirPath() + "/../shots/treelist/";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(shot.save(folder + "treelist.png"));
    // The hot row shows its colour on screen.
    EXPECT_EQ(ScreenPixel(over.x + 150, over.y), qRgb(255, 236, 180) & 0xFFFFFF);
    // The list is taken from the control before it is destroyed, so the control is not left with a
    // dead handle.
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    ImageList_Destroy(icons);
}
