// The whole table window on a real X display: the sample game, advert, player list, props and chat, and its screenshot.
#include "SampleTableFixture.h"
#include "parvio/ClientRecords.h"
#include "parvio/MainDlg.h"
#include "parvio/PlayerListWnd.h"
#include "parvio/ScreenShot.h"
#include "tests/fixtures/WebEngineTests.h"
#include "platform/win/GbkText.h"
#include "tools/testkit/HttpTestServer.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/fixtures/XTestDisplay.h"
#include "tools/hallsim/FakeGameClient.h"
#include "tools/hallsim/SampleGameRole.h"
#include "platform/art/BmpFile.h"

#include <QDir>
#include <QPainter>
#include <QPolygonF>
#include <QPalette>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// The advert's page on Qt WebEngine.
const bool kWebEngineChosen = UseWebEngineInTests();

// A solid BMP with a lighter one-pixel frame.
void WritePanel(const std::string& path, int width, int height, uint32_t colour, uint32_t frame)
{
    // The ground colour fills every pixel first, so the loop below only has to overwrite the edge.
    // Rows lie one after another, pixel (x, y) at y * width + x.
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), colour);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                pixels[static_cast<size_t>(y * width + x)] = frame;
    // A fatal assertion leaves only the function it stands in, so after a failed write the caller
    // carries on with its next file. The test is already marked failed by then.
    ASSERT_TRUE(WriteBmp24(path, width, height, pixels));
}

// The skin bars' tiles (side 14): up, down, thumb, track of a vertical bar, the same across, the
// corner; rows normal, hover, pressed.
void WriteScrollSkin(const std::string& path)
{
    // Nine columns by three rows of 14-pixel tiles make an image of 126 by 42.
    const int side = 14;
    QImage image(side * 9, side * 3, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int row = 0; row < 3; ++row) {
        // The factors are 100, 115 and 130: the normal row keeps the base colour, hover and
        // pressed get lighter.
        const QColor face = QColor(96, 104, 116).lighter(100 + row * 15);
        for (int column = 0; column < 9; ++column) {
            const QRect tile(column * side, row * side, side, side);
            // Columns 3 and 7 are the two tracks. They stay flat and look the same in all three
            // rows, while the other tiles get a face and an outline.
            const bool track = column == 3 || column == 7;
            painter.fillRect(tile, track ? QColor(52, 58, 66) : face);
            // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width
            // and height. Without the -1 a tile at 0..13 would also mark column 14, which belongs
            // to its neighbour.
            if (!track)
                painter.setPen(QColor(150, 160, 172)), painter.drawRect(tile.adjusted(0, 0, -1, -1));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(230, 230, 230));
            // The QRectF centre of the first tile is (7, 7). QRect::center() would round to (6, 6)
            // and set the arrows off the middle.
            const QPointF c = QRectF(tile).center();
            // The three points are offsets from the tile's centre. For column 0 the tip lies 3
            // above it and the base 2 below, 8 pixels wide, so the triangle points up.
            auto arrow = [&](QPointF a, QPointF b, QPointF d) {
                painter.drawPolygon(QPolygonF({c + a, c + b, c + d}));
            };
            if (column == 0)
                arrow({0, -3}, {-4, 2}, {4, 2});
            else if (column == 1)
                arrow({0, 3}, {-4, -2}, {4, -2});
            else if (column == 4)
                arrow({-3, 0}, {2, -4}, {2, 4});
            else if (column == 5)
                arrow({3, 0}, {-2, -4}, {-2, 4});
            // The brush has to be off again before the next tile, or drawRect would fill that
            // tile's face with the arrow's colour instead of only outlining it.
            painter.setBrush(Qt::NoBrush);
        }
    }
    painter.end();
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

// A chat button: four frames (normal, hover, pressed, disabled) with the caption.
void WriteButton(const std::string& path, const QString& caption)
{
    QImage image(60 * 4, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    // The order is that of the frames in the image: frame i takes faces[i] and starts at x = i *
    // 60.
    const QColor faces[] = {QColor(70, 110, 160), QColor(90, 135, 190), QColor(50, 85, 130), QColor(90, 90, 90)};
    for (int frame = 0; frame < 4; ++frame) {
        const QRect box(frame * 60, 0, 60, 20);
        painter.fillRect(box, faces[frame]);
        painter.setPen(QColor(200, 215, 235));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, caption);
    }
    painter.end();
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

// Builds one row of the player list. The experience is derived from the number, so it differs from
// player to player: 101 gives 303.
RoomPlayer Seated(int32_t numberid, const char* nick, int32_t status, int32_t table, int32_t seat, int32_t beans)
{
    RoomPlayer p;
    p.numberid = numberid;
    p.areaid = 1;
    // strncpy adds no terminator when the name fills all 20 bytes, so the names used here must
    // stay shorter.
    std::strncpy(p.base.nickname, nick, 20);
    p.game.status = status;
    p.game.tableid = table;
    p.game.seat = seat;
    p.value.coin3 = beans;
    p.game.gameexperience = numberid * 3;
    return p;
}

// Adds a complete right-hand column to the sample table. SetUp enters the temporary program folder
// and writes the game there; the test then creates the window itself, after the files exist.
class TableWindowXTest : public SampleTableTest {
protected:
    void SetUp() override
    {
        SampleTableTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before building on it.
        if (HasFatalFailure())
            return;
        char old[4096];
        ASSERT_TRUE(getcwd(old, sizeof old));
        // Kept before the folder changes, because TearDown needs it to go back.
        m_old = old;
        ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
        WriteGame();
    }
    void TearDown() override
    {
        SampleTableTest::TearDown();
        // g_my is global and outlives the fixture. SendPlayers fills in its number and area, which
        // would otherwise carry over into later tests of the same process.
        g_my = RoomPlayer();
        ASSERT_EQ(chdir(m_old.c_str()), 0);
    }

    // The sample game with a right-hand column of every panel, 200 pixels wide.
    void WriteGame()
    {
        // The parts are joined without a separator, so Path() has to end in a slash.
        const std::string skin = m_folder.Path() + "Sample/skin/";
        WritePanel(skin + "advert.bmp", 200, 150, 0x00283C50, 0x00507898);
        // Both colours are the same, so this panel shows no frame.
        WritePanel(skin + "plbg.bmp", 4, 170, 0x00506070, 0x00506070);
        WritePanel(skin + "props.bmp", 200, 70, 0x00302820, 0x00786050);
        WritePanel(skin + "chat.bmp", 200, 400, 0x00192028, 0x00405060);
        WriteScrollSkin(skin + "scroll.bmp");
        WriteButton(skin + "quip.bmp", FromGbk("俏皮话"));
        WriteButton(skin + "talk.bmp", FromGbk("聊天"));
        // The player list's images are the hall's own file. Without overwrite_existing, copy_file
        // throws if the target is already there.
        std::filesystem::copy_file(std::string(HALL_DIR) + "/resource/playerlist.bmp", skin + "playerlist.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
        // The empty file is written for the sake of its folder, which must exist before the prop
        // images go into it.
        m_folder.WriteFile("Sample/skin/props/.keep", "");
        const uint32_t colours[] = {0x00E05040, 0x0040C060, 0x004080E0};
        for (int i = 0; i < 3; ++i)
            WritePanel(skin + "props/p" + std::to_string(i) + ".bmp", 36, 36, colours[i], 0x00FFFFFF);
        m_folder.WriteFile("Sample/resource/.keep", "");
        // A checkerboard of 10-pixel squares: where x / 10 + y / 10 is even the pixel turns
        // magenta, otherwise it keeps the first colour. So (0, 0) is magenta and (10, 0) is not.
        std::vector<uint32_t> logo(120 * 40, 0x00F0D060);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if ((x / 10 + y / 10) % 2 == 0)
                    logo[static_cast<size_t>(y * 120 + x)] = 0x00FF00FF;
        ASSERT_TRUE(WriteBmp24(m_folder.Path() + "Sample/resource/logo.bmp", 120, 40, logo));

        m_web.AddFile("/advert.html",
                      "<html><body style='margin:0;background:#204060;color:#fff;font:14px sans-serif'>"
                      "<p style='margin:8px'>Tonight: the Sample cup</p></body></html>",
                      "text/html");
        // Sizes and file names here must agree with the images written above. The prop grid has
        // four cells of 36 by 36, 46 pixels apart (12, 58, 104, 150), for three props of that same
        // size. The advert's link comes from the running test server, so the text is put together
        // at run time.
        const std::string config =
            "config = { loglevel = 0 }\n"
            "resource = {\n"
            "  respath = 'skin/', taskicon = 'icon.ico', dlgsize = '820,640',\n"
            "  title = \"Sample: noughts and crosses'18,8,300,20'LEFT'250,230,190'SimSun,14,1\",\n"
            "  buttongroup = { system = '4,1,738,5,6,min.bmp,max.bmp,close.bmp,restore.bmp' },\n"
            "  message = { bkgbmp = 'box.bmp', buttons = '' },\n"
            "  advert1 = { bkgbmp = 'advert.bmp', size = '200,150', exprect = '8,8,184,100', link = '" +
            m_web.Url("/advert.html") +
            "' },\n"
            "  players1 = { bkgbmp = 'plbg.bmp', size = '200,170', scroll = 'scroll.bmp', "
            "title0 = \"70,昵称,1'60,欢乐豆,3'50,局数,5\" },\n"
            "  prop1 = { proprespath = 'props/', bkgbmp = 'props.bmp', size = '200,70', "
            "gridrect = \"12,16,36,36'58,16,36,36'104,16,36,36'150,16,36,36\", number = 3, "
            "prop0 = \"1'p0.bmp'Flower#4,4,90,20#LEFT#0,0,0#SimSun,12,0\", "
            "prop1 = \"2'p1.bmp'Egg#4,4,90,20#LEFT#0,0,0#SimSun,12,0\", "
            "prop2 = \"3'p2.bmp'Cake#4,4,90,20#LEFT#0,0,0#SimSun,12,0\" },\n"
            "  chat1 = { bkgbmp = 'chat.bmp', size = '200,400', color = '25,32,40', scroll = 'scroll.bmp', "
            "buttons = '2,1,0,0,0,quip.bmp,talk.bmp' },\n"
            "  windowsize = { keyname = 'maxtype#maxsize#enablemaxsize#enablenormalsize' },\n"
            "  link = { shop = '', cmplt = '' },\n"
            "}\n";
        m_folder.WriteFile("Sample/config.ini", config);
    }

    // The local player, a player at the table, a watcher, players at other tables and standing.
    void SendPlayers()
    {
        PlayerListBatch batch;
        // Must equal the number of entries filled in below: five by hand and eight from the loop.
        batch.count = 13;
        batch.batchid = 1;
        batch.totalbatch = 1;
        batch.players[0] = Seated(101, "我自己", 8, 31, 0, 5200);
        batch.players[1] = Seated(102, "对手小王", 8, 31, 1, 880);
        // Shares table 31 and seat 1 with number 102; the status is what sets the watcher apart
        // from the seated player.
        batch.players[2] = Seated(103, "guest", 524288, 31, 1, 40);
        batch.players[3] = Seated(104, "老李", 2, 12, 0, 15000);
        batch.players[4] = Seated(105, "amy", 1, -1, -1, 300);
        const char* more[] = {"小张", "bob", "海风", "星星", "kim", "阿杰", "lucky", "明月"};
        // Fills tables 13 to 16 with two players each, in seats 0 and 1. For i = 3 that is number
        // 109, status 2, table 14, seat 1 and 1750 beans.
        for (int i = 0; i < 8; ++i)
            batch.players[5 + i] = Seated(106 + i, more[i], i % 2 ? 2 : 8, 13 + i / 2, i % 2, 1000 + 250 * i);
        // Set before the list is handed over, so the dialog already knows which entry is the local
        // player when it handles the batch.
        g_my.numberid = 101;
        g_my.areaid = 1;
        m_dialog->OnPlayerList(batch);
    }

    std::string m_old;
    HttpTestServer m_web;
};

// One window goes through all the stages in turn, so later steps rely on earlier ones: the menu
// needs the player list, and the pixel check needs the window's position taken before it.
TEST_F(TableWindowXTest, TheWholeTableWindowAndItsScreenshot)
{
    ASSERT_TRUE(OnXDisplay());
    // The leading 31 is the table that SeatLink, Announce and SendPlayers also use; they have to
    // change together.
    m_dialog = std::make_unique<CMainDlg>("31'" + std::to_string(m_hall->Port()) + "'2'1'1'1'1'1'3'3'8'Sample");
    m_dialog->Create(102);
    ASSERT_TRUE(m_dialog->GameWnd());
    m_dialog->MoveWindow(40, 40, 820, 640);
    m_dialog->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitExposed(m_dialog->GetWidget()));
    ASSERT_TRUE(PumpUntil([&] { return m_role->SeatLink(31, 0) != nullptr; }, kWaitMs));
    m_opponent = std::make_unique<hallsim::FakeGameClient>(m_keys);
    ASSERT_TRUE(m_opponent->Connect(m_hall->Port(), kWaitMs));
    ASSERT_TRUE(m_opponent->Announce(31));
    // The players and chat follow only once the opponent's link has really delivered a record.
    ASSERT_TRUE(PumpUntil([&] { return m_opponent->CountOf(18002) >= 1; }, kWaitMs));
    SendPlayers();
    const char* lines[] = {"对手小王: 你好",     "我自己: 你好, 来一局", "guest: 我来看看", "对手小王: 准备好了",
                           "系统提示: 对局开始", "我自己: 好棋!",        "对手小王: 哈哈",  "guest: 加油"};
    for (const char* line : lines)
        m_dialog->AddChatText(line, RGB(120, 200, 120));
    m_dialog->AddChatText("欢迎来到 Sample! 规则见 <$帮助@http://www.example.com/help@$>", RGB(255, 208, 74));
    // The advert's page loads asynchronously, and no condition is polled for it, so this is a
    // fixed wait.
    PumpFor(1500);

    // Button 1003: the JPEG under screen/<day>/ and its line in the chat.
    m_dialog->OnButtonClick(1003);
    PumpFor(300);
    std::string jpeg;
    // The search is recursive because the folder between screen and the file is named after the
    // day.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path() + "screen"))
        if (entry.path().extension() == ".jpg")
            jpeg = entry.path().string();
    ASSERT_FALSE(jpeg.empty());
    QDir().mkpath(SHOTS_DIR);
    std::filesystem::copy_file(jpeg, SHOTS_DIR "/table_window_button.jpg",
                               std::filesystem::copy_options::overwrite_existing);

    CRect window;
    m_dialog->GetWindowRect(&window);
    // Window 0 means the whole screen, so the shot holds what is really visible there, including
    // other windows lying over the table.
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, window.left, window.top, window.Width(), window.Height())
                            .toImage();
    EXPECT_TRUE(shot.save(SHOTS_DIR "/table_window_full.png"));
    EXPECT_EQ(shot.size(), QSize(820, 640));

    // A real right click on a player's name opens his menu; it is shot, then closed with Escape.
    auto* panel = dynamic_cast<CPlayerListWnd*>(m_dialog->GetDlgItem(4660));
    ASSERT_TRUE(panel);
    CPlayerListCtrl& list = panel->List();
    CRect row;
    // Row 2 is expected to be the player at index 3 of the batch: rows of the list are not batch
    // positions.
    ASSERT_TRUE(list.GetItemRect(2, &row, LVIR_BOUNDS));
    POINT at{row.left + 40, row.top + row.Height() / 2};
    // xdotool takes screen coordinates, so the point is converted in place.
    list.ClientToScreen(&at);
    bool menuShot = false;
    // Set before the click, so that the shot and the Escape still happen if the menu keeps control
    // in an event loop of its own. The second counts from here, not from the menu's opening.
    QTimer::singleShot(1000, [&] {
        // The extra 260 pixels leave room for a menu that reaches past the window's right edge.
        const QImage menu = QGuiApplication::primaryScreen()
                                ->grabWindow(0, window.left, window.top, window.Width() + 260, window.Height())
                                .toImage();
        menuShot = menu.save(SHOTS_DIR "/table_window_menu.png");
        XDoTool({"key", "Escape"});
    });
    ASSERT_TRUE(XDoTool({"mousemove", "--sync", QString::number(at.x), QString::number(at.y)}));
    ASSERT_TRUE(XDoTool({"click", "3"}));
    // menuShot turns true only if the picture was saved; a failed save ends in this timeout.
    ASSERT_TRUE(PumpUntil([&] { return menuShot; }, 10000));
    ASSERT_TRUE(list.ChosenPlayer());
    EXPECT_STREQ(list.ChosenPlayer()->base.nickname, "老李");

    // The lost link's box, shown just after another program's box over the table has closed (the
    // lobby's, as the lobby ends): translucent over the table as it looks, with no ghost of the
    // closed box (a green one here).
    auto* gone = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QPalette green = gone->palette();
    green.setColor(QPalette::Window, QColor(0, 200, 0));
    gone->setPalette(green);
    gone->setAutoFillBackground(true);
    // In the table's own coordinates this covers x from 150 to 649 and y from 150 to 449.
    gone->setGeometry(window.left + 150, window.top + 150, 500, 300);
    gone->show();
    ASSERT_TRUE(WaitExposed(gone));
    PumpFor(300);
    // No events are pumped between this and the message, so the table gets no turn to repaint
    // itself before the box appears.
    delete gone;
    m_dialog->ShowTableMessage("\r失去连接!", 3);
    PumpFor(800);
    const QImage lost = QGuiApplication::primaryScreen()
                            ->grabWindow(0, window.left, window.top, window.Width(), window.Height())
                            .toImage();
    EXPECT_TRUE(lost.save(SHOTS_DIR "/table_window_link_lost.png"));
    // The box's ground where the closed box was (its right part) as where it was not (its left
    // edge): alike, both the box over the table.
    ASSERT_TRUE(m_dialog->MessageDlg() && m_dialog->MessageDlg()->IsWindowVisible());
    CRect box;
    m_dialog->MessageDlg()->GetWindowRect(&box);
    // The shot begins at the window's corner, so the box is moved into the shot's coordinates
    // before pixels are read.
    box.OffsetRect(-window.left, -window.top);
    ASSERT_LT(box.left + 10, 150) << "the box reaches past where the closed box was";
    const QColor clear = lost.pixelColor(box.left + 10, box.top + 40);
    const QColor over = lost.pixelColor(box.right - 20, box.top + 40);
    // The differences in green and red are added up: 5 and 3 still pass, 5 and 4 do not. Remains
    // of the box's pure green would shift exactly these two channels.
    EXPECT_LE(std::abs(over.green() - clear.green()) + std::abs(over.red() - clear.red()), 8)
        << "a ghost of the closed box: " << qPrintable(over.name()) << " against " << qPrintable(clear.name());
}

}  // namespace
