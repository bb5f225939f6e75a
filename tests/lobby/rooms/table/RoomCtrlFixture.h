// The room view's fixture: a program folder with a probe game whose pictures are solid colours.
#pragma once

#include "tests/common/protocol/FakeIndirConnect.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tools/hallsim/SimBody.h"

#include "foundation/base/SystemUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/Parvio.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/rooms/table/RoomCtrlEx.h"
#include "platform/draw/AvatarMap.h"

#include <QImage>
#include <cstring>
#include <memory>
#include <optional>

namespace roomtest {

constexpr int32_t kMatch = 88;
constexpr int32_t kArea = 5;
constexpr int32_t kSelf = 700;
// The player statuses the tests set, as the wire spells them.
constexpr int32_t kStanding = 1, kSeated = 2, kReady = 4, kPlaying = 8, kAway = 0x20000, kLookingOn = 0x80000;
constexpr int32_t kProbeAvatar = 3;  // a room avatar strip of the shared image table
constexpr int32_t kNoStripAvatar = 9;  // none: the fallback strip of avatar 0 is drawn

// Every picture of the probe game is one colour a frame, so a pixel tells what was drawn on top.
inline COLORREF AvatarColour(int direction, bool playing)
{
    return RGB(200, 20 * direction, playing ? 200 : 40);
}
inline COLORREF FallbackAvatarColour(int direction, bool playing)
{
    return RGB(120, 20 * direction, playing ? 220 : 60);
}
inline COLORREF ChairColour(int frame)
{
    return RGB(20 * frame, 210, 90);
}
constexpr COLORREF kDeskColour = RGB(90, 60, 30);
constexpr COLORREF kInGameDeskColour = RGB(30, 30, 230);
constexpr COLORREF kCellColour = RGB(5, 6, 7);
constexpr COLORREF kLockColour = RGB(250, 250, 10);
constexpr COLORREF kHandColour = RGB(255, 128, 0);
constexpr COLORREF kNameColour = RGB(255, 255, 0);
constexpr COLORREF kVipNameColour = RGB(0, 255, 255);

// The probe game's table: a cell of 200 x 220, a desk at (60, 90, 140, 130) and three seats.
//   seat 0: beside the desk, chair 3 at (0, 0, 40, 40), the player at (20, 20), name at the top right
//   seat 1: covers the desk, chair 1 at (110, 140, 150, 180), the player at (120, 60)
//   seat 2: covers the desk, chair 3 at (0, 180, 40, 200), the player at (-60, 150)
inline const char* ProbeTableIni()
{
    return R"(room = {
    playernum = 3,
    gridsize = { width = 200, height = 220 },
    bkgcolor = "1,2,3",
    lock = { left = 170, top = 2 },
    desk = { left = 60, top = 90, right = 140, bottom = 130, normalimage = "desk.png", ingameimage = "desk_ingame.png",
             bkgcolor = "5,6,7" },
    chair = { image = "chair.png", width = 10, height = 10 },
    player0 = { seatrect = { left = 0, top = 0, right = 40, bottom = 40 }, namerect = { left = 100, top = 0, right = 200, bottom = 16 },
                hoverrect = { left = 0, top = 0, right = 40, bottom = 40 }, chairindex = 3, namecolor = "255,255,0",
                vipnamecolor = "0,255,255", ready_x = 150, ready_y = 20, avatar_x = 20, avatar_y = 20, sheltertable = false },
    player1 = { seatrect = { left = 110, top = 140, right = 150, bottom = 180 }, namerect = { left = 100, top = 20, right = 200, bottom = 36 },
                hoverrect = { left = 110, top = 140, right = 150, bottom = 180 }, chairindex = 1, namecolor = "255,255,0",
                vipnamecolor = "0,255,255", ready_x = 180, ready_y = 60, avatar_x = 120, avatar_y = 60, sheltertable = true },
    player2 = { seatrect = { left = 0, top = 180, right = 40, bottom = 200 }, namerect = { left = 100, top = 40, right = 200, bottom = 56 },
                hoverrect = { left = 0, top = 180, right = 40, bottom = 200 }, chairindex = 3, namecolor = "255,255,0",
                vipnamecolor = "0,255,255", ready_x = 60, ready_y = 180, avatar_x = -60, avatar_y = 150, sheltertable = true },
}
)";
}

inline QImage Solid(int width, int height, COLORREF colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    return image;
}

// Frames of width x height side by side, frame k (from 1) of colour(k).
template <typename Colour> QImage Strip(int frames, int width, int height, Colour colour)
{
    QImage image(frames * width, height, QImage::Format_ARGB32);
    for (int k = 1; k <= frames; ++k)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF c = colour(k);
                image.setPixel((k - 1) * width + x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
    return image;
}

// An avatar strip of six directions whose idle and playing frames have the colours given.
template <typename Colour> QImage AvatarStrip(Colour colour)
{
    return Strip(12, 76, 146, [&](int frame) { return colour((frame + 1) / 2, frame % 2 == 0); });
}

inline void AddShared(int32_t key, const QImage& picture, const std::string& path)
{
    if (CAvatarMap::Instance().Find(key))
        return;
    picture.save(QString::fromStdString(path), "PNG");
    auto image = std::make_unique<CImage>();
    image->Load(path.c_str());
    CAvatarMap::Instance().Add(key, std::move(image));
}

inline RoomPlayer Player(int32_t numberid, int32_t tableid, int32_t seat, int32_t status, int32_t avatar = kProbeAvatar)
{
    RoomPlayer player;
    player.numberid = numberid;
    player.areaid = kArea;
    player.base.avatar = avatar;
    std::snprintf(player.base.nickname, sizeof player.base.nickname, "p%d", numberid);
    player.game.tableid = tableid;
    player.game.seat = seat;
    player.game.status = status;
    return player;
}

inline uint64_t Key(int32_t numberid)
{
    return static_cast<uint32_t>(numberid) | (static_cast<uint64_t>(kArea) << 32);
}

// A view of the probe game whose password prompt answers as the test says.
class ProbeRoomCtrl : public CRoomCtrlEx {
public:
    std::optional<std::string> password;  // nullopt: the player cancels
    int prompts = 0;

protected:
    bool AskTablePassword(std::string* text) override
    {
        ++prompts;
        if (!password)
            return false;
        *text = *password;
        return true;
    }
};

class RoomCtrlTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        const std::string game = folder.Path() + "game/Probe/";
        folder.WriteFile("game/Probe/table.ini", ProbeTableIni());
        Solid(8, 8, kDeskColour).save(QString::fromStdString(game + "desk.png"), "PNG");
        Solid(8, 8, kInGameDeskColour).save(QString::fromStdString(game + "desk_ingame.png"), "PNG");
        Strip(8, 10, 10, ChairColour).save(QString::fromStdString(game + "chair.png"), "PNG");
        AddShared(CRoomCtrlEx::kRoomAvatarBase + kProbeAvatar, AvatarStrip(AvatarColour), game + "avatar.png");
        AddShared(CRoomCtrlEx::kRoomAvatarBase, AvatarStrip(FallbackAvatarColour), game + "fallback.png");
        AddShared(CRoomCtrlEx::kLockImage, Solid(10, 10, kLockColour), game + "lock.png");
        AddShared(CRoomCtrlEx::kRaisedHandImage, Solid(8, 8, kHandColour), game + "hand.png");
        SetModulePath(folder.Path());

        RoomPlayer self = Player(kSelf, -1, -1, 1);
        g_localPlayer.SetSelf(self);
        std::strcpy(item.info.shortname, "Probe");
        item.info.matchid = kMatch;
        item.info.type = 4;
        server.SetConnection(&connect);
        server.OnConnect(true);
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 660, 500), WS_VISIBLE));
    }
    void TearDown() override
    {
        view.reset();
        parent.DestroyWindow();
        SetModulePath("");
        g_localPlayer.SetSelf(RoomPlayer());
    }

    // The view with its window, tables 1 .. count of the probe game's seats.
    ProbeRoomCtrl& Make(int tables, MatchItem* entry = nullptr)
    {
        view = std::make_unique<ProbeRoomCtrl>();
        view->SetMatchItem(entry ? entry : &item);
        EXPECT_NE(view->Create(&parent, CRect(0, 0, 640, 480), RGB(28, 85, 136), 0, 0, 0, nullptr, 1.0), nullptr);
        view->SetServer(&server);
        for (int32_t id = 1; id <= tables; ++id) {
            RoomTable table{};
            table.tableid = id;
            table.seatCount = view->GetPlayerNum();
            view->Tables().push_back(table);
        }
        view->SetItemCount(tables);
        return *view;
    }
    void Add(const RoomPlayer& player) { view->Players()[Key(player.numberid)] = player; }
    void SetSelf(int32_t tableid, int32_t seat, int32_t status, int32_t identity = 0)
    {
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
            self.game.tableid = tableid;
            self.game.seat = seat;
            self.game.status = status;
            self.base.identity = identity;
            self.base.memberleftdays = identity >= 2 ? 30 : -1;
        });
        RoomPlayer me = g_localPlayer.GetSelf();
        if (tableid != -1)
            Add(me);
    }

    TempProgramFolder folder;
    MatchItem item;
    CRecorderWnd parent;
    FakeIndirConnect connect;
    CParvio server{kMatch};
    std::unique_ptr<ProbeRoomCtrl> view;
};

}  // namespace roomtest
