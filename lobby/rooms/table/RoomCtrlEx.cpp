// The owner-drawn view of one room's tables and seats, laid out by the game's table.ini.
#include "RoomCtrlEx.h"
#include "TableStatus.h"

#include "controls/PlayerListSink.h"
#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/LuaConfig.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"
#include "lobby/clients/Parvio.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/core/LobbyCursors.h"
#include "platform/draw/AvatarMap.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Cursor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using table_status::kLookingOn;

// A new view starts with these sizes; ReadLayout replaces them when table.ini gives both a width
// and a height other than 0.
constexpr int kDefaultCellWidth = 210;
constexpr int kDefaultCellHeight = 218;
// Added to (client height - picture height) / 2, the top of a vertically centred background
// picture, so the distance counts down from that top edge.
constexpr int kJoinButtonBelowCentre = 123;

// The main window's cursor, or the system's arrow while the lobby's cursors are not loaded.
void ShowCursor(LobbyCursor which)
{
    const HCURSOR cursor = GetLobbyCursor(which);
    // The arrow from LoadCursor is a shared system cursor, so it needs no destroying.
    SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_ARROW));
}

// Both ids pass through uint32_t first: a negative numberid would otherwise sign-extend and set
// the bits that belong to the areaid. Numberid 5 in area 2 gives 0x0000000200000005, so a map with
// these keys is ordered by area first, then by number.
uint64_t KeyOf(int32_t numberid, int32_t areaid)
{
    return static_cast<uint32_t>(numberid) | (static_cast<uint64_t>(static_cast<uint32_t>(areaid)) << 32);
}

bool IsLocalPlayer(int32_t numberid, int32_t areaid)
{
    // One copy serves both comparisons, so the two ids come from the same state of the local
    // player.
    const RoomPlayer self = g_localPlayer.GetSelf();
    return self.numberid == numberid && self.areaid == areaid;
}

void SetLocalSeat(int32_t tableid, int32_t seat)
{
    g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
        self.game.tableid = tableid;
        self.game.seat = seat;
    });
}

// "r,g,b": exactly three parts, each kept to its low 8 bits; anything else leaves the colour.
void ReadColour(CLuaConfig& layout, const std::string& key, COLORREF* colour)
{
    std::string text;
    if (!layout.GetString(key, &text))
        return;
    std::vector<std::string> parts;
    SplitString(text, ',', &parts);
    // A part of 300 wraps to 44 (300 & 0xFF) instead of stopping at 255, and a part without digits
    // counts as 0, since atoi returns 0 for it.
    if (parts.size() != 3)
        return;
    *colour = RGB(std::atoi(parts[0].c_str()) & 0xFF, std::atoi(parts[1].c_str()) & 0xFF,
                  std::atoi(parts[2].c_str()) & 0xFF);
}

int32_t ReadInt(CLuaConfig& layout, const std::string& key)
{
    // Nothing tells the caller that a key was missing. Code that needs a fallback treats 0 as "not
    // given", as ReadLayout does for the grid size.
    int32_t value = 0;
    layout.GetInt(key, &value);
    return value;
}

RECT ReadRect(CLuaConfig& layout, const std::string& key)
{
    return RECT{ReadInt(layout, key + ".left"), ReadInt(layout, key + ".top"), ReadInt(layout, key + ".right"),
                ReadInt(layout, key + ".bottom")};
}

// A game's layout arrives with its updates: its counts and sizes are held to what a table can be,
// and a file past them is a broken layout, as one that does not run.
constexpr int32_t kMaxSeats = 16;
constexpr int32_t kMaxCellSize = 2048;  // a cell's and a chair frame's width and height, in pixels
constexpr int32_t kMaxChairIndex = 64;  // frames of the chair and avatar strips

// Both limits are inclusive.
struct LayoutBound {
    const char* key;
    int32_t least;
    int32_t most;
};

// The first key whose number lies outside its bounds, with that number; empty when none does.
std::string OutOfBounds(CLuaConfig& layout, int32_t* value)
{
    const LayoutBound room[] = {
        {"room.playernum", 0, kMaxSeats},
        {"room.gridsize.width", 0, kMaxCellSize},
        {"room.gridsize.height", 0, kMaxCellSize},
        {"room.chair.width", 0, kMaxCellSize},
        {"room.chair.height", 0, kMaxCellSize},
        {"room.lock.left", -kMaxCellSize, kMaxCellSize},
        {"room.lock.top", -kMaxCellSize, kMaxCellSize},
        {"room.desk.left", -kMaxCellSize, kMaxCellSize},
        {"room.desk.top", -kMaxCellSize, kMaxCellSize},
        {"room.desk.right", -kMaxCellSize, kMaxCellSize},
        {"room.desk.bottom", -kMaxCellSize, kMaxCellSize},
    };
    for (const LayoutBound& bound : room) {
        *value = ReadInt(layout, bound.key);
        if (*value < bound.least || *value > bound.most)
            return bound.key;
    }
    // The loop above has already held this count to 0..kMaxSeats, so a huge number in the file
    // cannot make the seat loop run long.
    const int32_t seats = ReadInt(layout, "room.playernum");
    for (int32_t i = 0; i < seats; ++i) {
        const std::string seat = "room.player" + std::to_string(i);
        // These are the numeric seat fields that ReadLayout stores. One that is added there
        // belongs here too, or it is used without a bound.
        for (const char* field : {".seatrect.left", ".seatrect.top", ".seatrect.right", ".seatrect.bottom",
                                  ".namerect.left", ".namerect.top", ".namerect.right", ".namerect.bottom",
                                  ".hoverrect.left", ".hoverrect.top", ".hoverrect.right", ".hoverrect.bottom",
                                  ".ready_x", ".ready_y", ".avatar_x", ".avatar_y", ".chairindex"}) {
            const std::string key = seat + field;
            // The chair index selects a frame and runs from 0 to kMaxChairIndex; the other fields
            // are offsets from the cell's corner and may be negative, down to -kMaxCellSize.
            const bool index = std::strcmp(field, ".chairindex") == 0;
            *value = ReadInt(layout, key);
            if (*value < (index ? 0 : -kMaxCellSize) || *value > (index ? kMaxChairIndex : kMaxCellSize))
                return key;
        }
    }
    // An empty key is the success result; *value then merely holds the last number read and means
    // nothing to the caller.
    return std::string();
}

// A picture of the game folder, premultiplied; a name that would leave the folder loads nothing.
void ReadImage(CLuaConfig& layout, const std::string& key, const std::string& gameFolder, CImage* image)
{
    std::string file;
    if (layout.GetString(key, &file) && !file.empty() && IsRelativeBelow(file))
        LoadImageFile(image, (gameFolder + file).c_str(), true);
}

}  // namespace

CRoomCtrlEx::CRoomCtrlEx()
{
    m_cellWidth = kDefaultCellWidth;
    m_cellHeight = kDefaultCellHeight;
    // The size is in tenths of a point: 90 is 9 pt.
    m_font.CreatePointFont(90, "宋体");
}

CRoomCtrlEx::~CRoomCtrlEx()
{
    // The window goes while this class's members and its WindowProc override still exist. Left to
    // the base destructor, messages sent during destruction would no longer reach the override.
    DestroyWindow();
}

void CRoomCtrlEx::SetMatchItem(MatchItem* item)
{
    // The pointer is kept without ownership, and OnCreate and the join button read through it
    // later, so the record has to outlive its use here. A null item leaves the room kind as it
    // was.
    m_matchItem = item;
    if (item)
        m_roomKind = item->info.type;
}

RoomPlayer* CRoomCtrlEx::FindPlayer(uint64_t key)
{
    auto found = m_players.find(key);
    return found == m_players.end() ? nullptr : &found->second;
}

// Two searches with the same result order. Tables above 0 have a key list from PlayersOf; for
// other table numbers no list is kept, so the whole player map is walked, also in key order.
RoomPlayer* CRoomCtrlEx::FindSeatPlayer(int32_t tableid, int32_t seat)
{
    const auto holds = [&](const RoomPlayer& player) {
        return player.game.tableid == tableid && player.game.seat == seat && player.game.status != kLookingOn;
    };
    if (tableid > 0) {
        // The find needs no check against end(): PlayersOf has just dropped the keys that have no
        // record in m_players.
        for (uint64_t key : PlayersOf(tableid))
            if (RoomPlayer& player = m_players.find(key)->second; holds(player))
                return &player;
        return nullptr;
    }
    for (auto& [key, player] : m_players)
        if (holds(player))
            return &player;
    return nullptr;
}

void CRoomCtrlEx::NoteTable(uint64_t key, int32_t tableid)
{
    // While the lists are unknown there is nothing to add to: the next PlayersOf call builds them
    // from the records themselves.
    if (!m_tablesKnown || tableid <= 0)
        return;
    std::vector<uint64_t>& keys = m_tablePlayers[tableid];
    // A key listed twice would make PlayersAtTable return the same player twice.
    if (std::find(keys.begin(), keys.end(), key) != keys.end())
        return;
    // The list of the player's former table is not touched; the key stays there until PlayersOf
    // reads that table. With 100 players, up to 264 keys (2 * 100 + 64) are held, and the next one
    // marks the lists unknown.
    keys.push_back(key);
    // Keys of players long gone from tables nobody drew: past a bound, all are collected again.
    if (++m_tableKeys > 2 * m_players.size() + 64)
        m_tablesKnown = false;
}

// Kept in key order, as the room's players are walked; those no longer at the table are dropped.
const std::vector<uint64_t>& CRoomCtrlEx::PlayersOf(int32_t tableid)
{
    // A rebuild costs one walk over the room's players; after that a lookup handles just the keys
    // of the one table.
    if (!m_tablesKnown) {
        m_tablePlayers.clear();
        m_tableKeys = 0;
        for (const auto& [key, player] : m_players)
            if (player.game.tableid > 0) {
                m_tablePlayers[player.game.tableid].push_back(key);
                ++m_tableKeys;
            }
        m_tablesKnown = true;
    }
    // A table without a list gets an empty one here. The reference handed out is to the stored
    // list itself, so a later NoteTable or PlayersOf call can change it, and a caller should not
    // hold it across them.
    std::vector<uint64_t>& keys = m_tablePlayers[tableid];
    // NoteTable appends at the end, while the callers rely on key order to settle which of two
    // players at one seat comes first.
    std::sort(keys.begin(), keys.end());
    const size_t held = keys.size();
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](uint64_t key) {
                                  // A key goes when its player has left the room or its record
                                  // names another table. A player noted before the record is
                                  // changed would therefore be lost if the list were read in
                                  // between.
                                  const auto found = m_players.find(key);
                                  return found == m_players.end() || found->second.game.tableid != tableid;
                              }),
               keys.end());
    // Keeps the total in step with the lists; NoteTable compares it with its bound.
    m_tableKeys -= held - keys.size();
    return keys;
}

// The result points into m_tables and is invalid once that vector is refilled or grows.
RoomTable* CRoomCtrlEx::FindTable(int32_t tableid)
{
    for (RoomTable& table : m_tables)
        if (table.tableid == tableid)
            return &table;
    return nullptr;
}

int CRoomCtrlEx::PlayersAtTable(std::vector<RoomPlayer*>& out, RoomTable& table)
{
    // With no players in the room, neither the vector nor the onlooker count is touched, so the
    // caller goes by the returned number and not by the vector's size.
    if (m_players.empty())
        return 0;
    out.clear();
    table.lookerOnCount = 0;
    // The two tests are independent: an onlooker with a valid seat number is both listed and
    // counted, so the list can hold a seated player and onlookers with the same seat. One whose
    // seat is outside 0..seatCount - 1 is counted but not listed.
    const auto take = [&](RoomPlayer& player) {
        if (player.game.seat >= 0 && player.game.seat < table.seatCount)
            out.push_back(&player);
        if (player.game.status == kLookingOn)
            ++table.lookerOnCount;
    };
    if (table.tableid > 0) {
        for (uint64_t key : PlayersOf(table.tableid))
            take(m_players.find(key)->second);
    } else {
        for (auto& [key, player] : m_players)
            if (player.game.tableid == table.tableid)
                take(player);
    }
    // Both walks above deliver players in key order, and the stable sort keeps that order among
    // players with the same seat, so repeated drawings see the same sequence.
    std::stable_sort(out.begin(), out.end(),
                     [](const RoomPlayer* a, const RoomPlayer* b) { return a->game.seat < b->game.seat; });
    return static_cast<int>(out.size());
}

bool CRoomCtrlEx::HitTestSeat(int x, int y, int& tableid, int& seat)
{
    // Set before any return, so that a miss leaves -1 in both and not the caller's old values.
    tableid = -1;
    seat = -1;
    if (GetItemCount() == 0)
        return false;
    const CPoint point(x, y);
    // Cell i shows m_tables[i]. Both limits are needed because the table list and the grid's cell
    // count are set separately by the room window.
    for (int i = 0; i < static_cast<int>(m_tables.size()) && i < GetItemCount(); ++i) {
        const CRect cell = GetCellRect(i);
        // Seats are tried in index order, so where two hover areas overlap the lower seat number
        // wins.
        for (const auto& [index, layout] : m_seats) {
            CRect hover(layout.hoverRect);
            // The layout is relative to the cell. With the cell's corner at (210, 218), a hover
            // area starting at (10, 20) is tested from (220, 238).
            hover.OffsetRect(cell.left, cell.top);
            if (hover.PtInRect(point)) {
                tableid = m_tables[static_cast<size_t>(i)].tableid;
                seat = index;
                return true;
            }
        }
    }
    return false;
}

void CRoomCtrlEx::RedrawTable(int32_t tableid)
{
    if (!GetSafeHwnd())
        return;
    // The walk does not stop at the first match: each entry with this number has its cell
    // invalidated. The painting itself follows later, with WM_PAINT.
    for (size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i].tableid == tableid) {
            const CRect cell = GetCellRect(static_cast<int>(i));
            if (!cell.IsRectEmpty())
                InvalidateRect(&cell, TRUE);
        }
}

void CRoomCtrlEx::ChangeSeat(int32_t numberid, int32_t areaid, int32_t oldTableid, int32_t, uint8_t oldTableLocked,
                             int32_t tableid, int32_t seat, uint8_t tableLocked)
{
    // For a player the room does not know, nothing is applied: the lock flags of both tables stay
    // as they were too.
    RoomPlayer* player = FindPlayer(KeyOf(numberid, areaid));
    if (!player)
        return;
    if (RoomTable* old = FindTable(oldTableid)) {
        old->locked = oldTableLocked;
        old->lookerOnCount = std::max(0, old->lookerOnCount);
    }
    // Written after the old table's flag, so when a player changes seats within one table the new
    // flag is the one that remains.
    if (RoomTable* table = FindTable(tableid))
        table->locked = tableLocked;
    // The local player's seat is also held in g_localPlayer, apart from the room's record, and
    // both have to change together.
    if (IsLocalPlayer(numberid, areaid))
        SetLocalSeat(tableid, seat);
    player->game.tableid = tableid;
    player->game.seat = seat;
    // The record already names the new table here, so the next PlayersOf call keeps the key.
    NoteTable(KeyOf(numberid, areaid), tableid);
    RedrawTable(oldTableid);
}

// The areaid comes before the numberid here, the reverse of ChangeSeat; both are int32_t, so the
// compiler does not catch a swap.
void CRoomCtrlEx::MovePlayer(int32_t areaid, int32_t numberid, int32_t tableid, int32_t seat, int32_t oldTableid)
{
    RoomPlayer* player = FindPlayer(KeyOf(numberid, areaid));
    if (!player)
        return;
    // The counts come from the server: they stay within 0 and INT32_MAX whatever it sent.
    if (RoomTable* old = FindTable(oldTableid); old && player->game.status == kLookingOn)
        old->lookerOnCount = old->lookerOnCount > 0 ? old->lookerOnCount - 1 : 0;
    // A count of -3 is first raised to 0 and becomes 1, and INT32_MAX is left alone, as adding to
    // it would be signed overflow. The result stands until PlayersAtTable next recounts the table.
    if (RoomTable* table = FindTable(tableid); table && table->lookerOnCount < INT32_MAX)
        table->lookerOnCount = std::max(0, table->lookerOnCount) + 1;
    if (IsLocalPlayer(numberid, areaid))
        SetLocalSeat(tableid, seat);
    player->game.tableid = tableid;
    player->game.seat = seat;
    NoteTable(KeyOf(numberid, areaid), tableid);
    RedrawTable(oldTableid);
    RedrawTable(tableid);
}

// The onlooker counts go too: with no players left, no drawing would recount them.
void CRoomCtrlEx::ResetTables()
{
    // The tables themselves stay, so the grid keeps its cells.
    for (RoomTable& table : m_tables) {
        table.locked = 0;
        table.lookerOnCount = 0;
    }
    m_players.clear();
    m_tablePlayers.clear();
    m_tableKeys = 0;
    // Empty lists are exact for an empty room, so they count as known without a walk, and
    // NoteTable can add to them at once.
    m_tablesKnown = true;
}

int CRoomCtrlEx::OnCreate()
{
    if (m_matchItem) {
        const std::string shortname = m_matchItem->info.shortname;
        const std::string gameFolder = MakeModulePath("game/" + shortname + "/");
        LogFormat(LOG_DEBUG, "CRoomCtrlEx::OnCreate, gamepath=%s", gameFolder.c_str());
        LogFormat(LOG_DEBUG, "CRoomCtrlEx::OnCreate, inifilepath=%s", (gameFolder + "table.ini").c_str());
        // The short name becomes a folder in the path, so one that is not a plain name is refused
        // before any file is opened.
        if (IsPlainName(shortname))
            ReadLayout(gameFolder);
        else
            LogFormat(LOG_ERROR, "载入房间配置文件失败, 文件路径 = %s", (gameFolder + "table.ini").c_str());
    }
    Log(LOG_DEBUG, "房间配置读取结束");
    // A failed layout does not fail the window: 0 lets creation go on with the values the view
    // already has, where -1 would make Windows destroy it.
    return 0;
}

void CRoomCtrlEx::ReadLayout(const std::string& gameFolder)
{
    CLuaConfig layout;
    const std::string path = gameFolder + "table.ini";
    if (!layout.LoadFile(ExistingPath(path))) {
        LogFormat(LOG_ERROR, "载入房间配置文件失败, 文件路径 = %s", path.c_str());
        return;
    }
    int32_t value = 0;
    // The whole file is checked before the first member is set, so a rejected layout leaves the
    // view as it was and not half changed.
    if (const std::string key = OutOfBounds(layout, &value); !key.empty()) {
        LogFormat(LOG_ERROR, "房间配置文件有误, %s = %d 超出范围, 文件路径 = %s", key.c_str(), value, path.c_str());
        return;
    }
    Log(LOG_INFO, "房间配置文件载入成功");
    m_playerNum = ReadInt(layout, "room.playernum");
    const int32_t width = ReadInt(layout, "room.gridsize.width");
    const int32_t height = ReadInt(layout, "room.gridsize.height");
    // The pair is taken together or not at all: a width of 300 with a height of 0 keeps both
    // previous sizes.
    if (width != 0 && height != 0) {
        m_cellWidth = width;
        m_cellHeight = height;
    }
    m_lockPos = POINT{ReadInt(layout, "room.lock.left"), ReadInt(layout, "room.lock.top")};
    m_deskRect = ReadRect(layout, "room.desk");
    ReadImage(layout, "room.desk.normalimage", gameFolder, &m_deskImage);
    ReadImage(layout, "room.desk.ingameimage", gameFolder, &m_deskInGameImage);
    ReadColour(layout, "room.desk.bkgcolor", &m_deskBkColor);
    ReadColour(layout, "room.bkgcolor", &m_background);
    ReadImage(layout, "room.chair.image", gameFolder, &m_chairImage);
    m_chairWidth = ReadInt(layout, "room.chair.width");
    m_chairHeight = ReadInt(layout, "room.chair.height");
    // The room kind comes from SetMatchItem, so it must be known before the window is created;
    // otherwise the button is not made.
    if (IsJoinRoom()) {
        ReadImage(layout, "room.bkgimage", gameFolder, &m_bkImage);
        m_joinButton.Create(this, kJoinButtonId);
        std::string button;
        if (layout.GetString("room.buttonjoingame.image", &button) && IsRelativeBelow(button))
            m_joinButton.SetImage((gameFolder + button).c_str());
    }
    // Seats are numbered from 0 in the file's keys and in both maps. OutOfBounds has held the
    // count to at most 16.
    for (int32_t i = 0; i < m_playerNum; ++i) {
        const std::string seat = "room.player" + std::to_string(i);
        // Zeroed because ReadColour leaves its target alone when a colour is missing or malformed;
        // such a colour is then 0, which is black.
        SeatLayout entry{};
        entry.seatRect = ReadRect(layout, seat + ".seatrect");
        entry.nameRect = ReadRect(layout, seat + ".namerect");
        entry.chairIndex = ReadInt(layout, seat + ".chairindex");
        ReadColour(layout, seat + ".namecolor", &entry.nameColor);
        ReadColour(layout, seat + ".vipnamecolor", &entry.vipNameColor);
        entry.readyX = ReadInt(layout, seat + ".ready_x");
        entry.readyY = ReadInt(layout, seat + ".ready_y");
        entry.avatarX = ReadInt(layout, seat + ".avatar_x");
        entry.avatarY = ReadInt(layout, seat + ".avatar_y");
        layout.GetBool(seat + ".sheltertable", &entry.shelterTable);
        entry.hoverRect = ReadRect(layout, seat + ".hoverrect");
        m_seatRects[i] = entry.seatRect;
        m_seats[i] = entry;
    }
}

int CRoomCtrlEx::LoadImages(const std::function<bool()>& going)
{
    const std::string skin = ResourceFolder();
    const struct {
        int32_t key;
        const char* file;
    } pictures[] = {{kRaisedHandImage, "Room/举手.png"},
                    {kLockImage, "Room/lock.png"},
                    {kTableImage, "Room/table.png"},
                    {kChairImage, "Room/chair.png"}};
    for (const auto& picture : pictures) {
        // The result is the size of the shared table, which includes entries that were there
        // before this call.
        if (!going())
            return static_cast<int>(CAvatarMap::Instance().Count());
        // These four pictures are added whether or not the file loaded, unlike the avatars below,
        // which are added after a successful load.
        auto image = std::make_unique<CImage>();
        LoadImageFile(image.get(), (skin + picture.file).c_str(), true);
        CAvatarMap::Instance().Add(picture.key, std::move(image));
    }
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty range, and the
    // loop is skipped instead of an exception leaving the thread.
    for (const auto& entry : std::filesystem::directory_iterator(ExistingPath(skin + "Room/Avatar/"), error)) {
        if (!going())
            break;
        const std::string name = entry.path().filename().string();
        const size_t player = name.find("player");
        const size_t png = name.find(".png");
        // The last test keeps the length png - player - 6 from wrapping around, as these are
        // unsigned. "player.png" passes it with an empty number.
        if (!entry.is_regular_file(error) || player == std::string::npos || png == std::string::npos ||
            png < player + 6)
            continue;
        // For "player12.png" the positions are 0 and 8, so two characters from position 6 give 12,
        // and the picture is stored under 10012.
        const int number = std::atoi(name.substr(player + 6, png - player - 6).c_str());
        // A negative number would give a key below kRoomAvatarBase, in the range where the fixed
        // pictures have theirs.
        if (number < 0 || number > kMaxAvatarNumber)
            continue;
        auto image = std::make_unique<CImage>();
        if (LoadImageFile(image.get(), Utf8ToAnsi(entry.path().string()).c_str(), true))
            CAvatarMap::Instance().Add(kRoomAvatarBase + number, std::move(image));
    }
    return static_cast<int>(CAvatarMap::Instance().Count());
}

// ---- window and mouse ----

LRESULT CRoomCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The macros keep the sign: coordinates are negative left of or above the client area. The
    // point has a meaning for the mouse messages alone.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_CREATE: {
        // The base class sets itself up first; its -1 is passed on and ends the creation before
        // any layout is read.
        if (CListCtrlEx::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return OnCreate();
    }
    case WM_SIZE: {
        const LRESULT result = CListCtrlEx::WindowProc(message, wParam, lParam);
        // The mouse handlers test against this stored rectangle and PlaceJoinButton centres in it,
        // so it is refreshed before the button is placed.
        GetClientRect(&m_clientRect);
        if (IsJoinRoom())
            PlaceJoinButton();
        return result;
    }
    case WM_ERASEBKGND:
        // Tells Windows the background is dealt with, so it is not filled before the cells are
        // painted, which would flicker.
        return TRUE;
    case WM_MOUSEMOVE: {
        // The base class handles the move first, so the cursor chosen by OnMouseMove is the last
        // one set for this message.
        const LRESULT result = CListCtrlEx::WindowProc(message, wParam, lParam);
        OnMouseMove(point);
        return result;
    }
    case WM_LBUTTONDOWN: {
        const LRESULT result = CListCtrlEx::WindowProc(message, wParam, lParam);
        OnLButtonDown(point);
        return result;
    }
    case WM_RBUTTONUP: {
        const LRESULT result = CListCtrlEx::WindowProc(message, wParam, lParam);
        OnRButtonUp(point);
        return result;
    }
    case WM_XPBUTTON_DOWN:
        // wParam is the pressed button's id. Without a server or a game record the press does
        // nothing.
        if (wParam == kJoinButtonId && m_server && m_matchItem) {
            const RoomPlayer self = g_localPlayer.GetSelf();
            m_server->SendJoinGame(m_matchItem->info.matchid, self.areaid, self.numberid);
        }
        return 0;
    default:
        return CListCtrlEx::WindowProc(message, wParam, lParam);
    }
}

void CRoomCtrlEx::OnMouseMove(CPoint point)
{
    if (IsJoinRoom())
        return;
    int tableid = -1, seat = -1;
    // Moves outside the client area still arrive while the window has the mouse captured.
    if (!m_clientRect.PtInRect(point)) {
        ShowCursor(LobbyCursor::Arrow);
        return;
    }
    if (!HitTestSeat(point.x, point.y, tableid, seat)) {
        ShowCursor(LobbyCursor::Arrow);
        // Off the seats the capture is given up, so that moves beyond the window go to the windows
        // under the pointer.
        ReleaseCapture();
        return;
    }
    switch (GetSeatState(tableid, seat)) {
    case kSeatFree:
        ShowCursor(LobbyCursor::Sit);
        break;
    case kSeatRemovable:
        ShowCursor(LobbyCursor::Remove);
        break;
    case kSeatInGame:
        ShowCursor(LobbyCursor::Hand);
        break;
    // The player's own seat and seats where nothing can be done both end here.
    default:
        ShowCursor(LobbyCursor::Arrow);
        break;
    }
}

void CRoomCtrlEx::OnLButtonDown(CPoint point)
{
    if (IsJoinRoom() || !m_clientRect.PtInRect(point))
        return;
    int tableid = -1, seat = -1;
    // The state is worked out again at the click and not remembered from the last move, as players
    // may have come or gone in between.
    if (HitTestSeat(point.x, point.y, tableid, seat))
        SeatAction(GetSeatState(tableid, seat), tableid, seat);
    else
        ShowCursor(LobbyCursor::Arrow);
}

void CRoomCtrlEx::OnRButtonUp(CPoint point)
{
    if (IsJoinRoom() || !m_clientRect.PtInRect(point))
        return;
    SetFocus();
    int tableid = -1, seat = -1;
    if (!HitTestSeat(point.x, point.y, tableid, seat))
        return;
    // Onlookers are not found by this search, so a right click on a seat that has nobody but
    // onlookers opens nothing. The sink gets client coordinates and a pointer into m_players,
    // which lasts only as long as that player's entry.
    if (RoomPlayer* holder = FindSeatPlayer(tableid, seat); holder && m_menuSink)
        m_menuSink->OnPlayerClick(holder, point.x, point.y, 1);
}

void CRoomCtrlEx::PlaceJoinButton()
{
    // The button exists only after a join room's layout was read, and WM_SIZE can come without
    // that.
    if (!m_joinButton.GetSafeHwnd())
        return;
    CRect button;
    m_joinButton.GetWindowRect(&button);
    // GetWindowRect gives screen coordinates, but just the width and height are used, and they are
    // the same in either system.
    const int x = (m_clientRect.Width() - button.Width()) / 2;
    // A client height of 600 with a picture 400 high gives 100 + 123 = 223; without a picture, a
    // button 40 high is centred at 280.
    const int y = m_bkImage.IsNull() ? (m_clientRect.Height() - button.Height()) / 2
                                     : (m_clientRect.Height() - m_bkImage.GetHeight()) / 2 + kJoinButtonBelowCentre;
    m_joinButton.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
