// The owner-drawn view of one room's tables and seats, laid out by the game's table.ini.
#pragma once

// UI thread only, except LoadImages (the avatar preloader's thread; the shared image table takes
// its own lock). The room window owns one view, inserts, updates and removes its players and
// fills its tables; the view draws each table as one cell of the grid, turns clicks on seats
// into seat requests to the room's game server (RoomCtrlExSeats.cpp) and tells the room's menu
// about right clicks on seated players.

#include "controls/ListCtrlEx.h"
#include "controls/XpButtonEx.h"
#include "foundation/util/RoomPlayer.h"
#include "platform/win/Font.h"
#include "platform/win/Image.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CParvio;
class IPlayerListSink;
struct MatchItem;

// One table of a room, from the game server's table list.
struct RoomTable {
    int32_t tableid;
    int32_t value2;  // kept from the server's entry
    char tableName[40];
    int32_t lookerOnCount;
    uint8_t locked;  // the table has a password
    char text[31];  // kept from the server's entry
    int32_t seatCount;
};

// Where one seat of a table is drawn; every coordinate is relative to the cell's top-left corner.
struct SeatLayout {
    RECT nameRect;
    int32_t readyX, readyY;
    int32_t avatarX, avatarY;
    RECT seatRect;
    int32_t chairIndex;  // 1-based frame of the chair strip and of the avatar strip
    COLORREF nameColor;
    COLORREF vipNameColor;
    bool shelterTable;  // drawn after the desk, covering it
    RECT hoverRect;  // the seat's click and hover area
};

// What the local player may do at a seat (GetSeatState).
enum SeatState {
    kSeatNothing = 0,
    kSeatFree = 1,
    kSeatOwn = 2,
    kSeatRemovable = 3,  // a player at a member's own table
    kSeatInGame = 4,  // a seat in a running game: the player may look on
};

// The table view's cell of a table number from a server (tables count from 1); -1, no cell, for a
// number below 1.
inline int TableCellOf(int32_t tableid)
{
    return tableid > 0 ? tableid - 1 : -1;
}

class CRoomCtrlEx : public CListCtrlEx {
public:
    static constexpr UINT kJoinButtonId = 1025;
    // Keys of the shared image table.
    static constexpr int32_t kRaisedHandImage = 600;
    static constexpr int32_t kLockImage = 601;
    static constexpr int32_t kTableImage = 523;
    static constexpr int32_t kChairImage = 524;
    static constexpr int32_t kRoomAvatarBase = 10000;
    static constexpr int32_t kMaxAvatarNumber = 1000000;  // room pictures "player<N>.png", N up to this

    CRoomCtrlEx();
    ~CRoomCtrlEx() override;

    // The room's game record; the layout file is found by its short name when the window is
    // created, so this comes first.
    void SetMatchItem(MatchItem* item);
    void SetServer(CParvio* server) { m_server = server; }
    void SetMenuSink(IPlayerListSink* sink) { m_menuSink = sink; }

    // Tables in the server's order; the room window fills them and sets the cell count.
    std::vector<RoomTable>& Tables() { return m_tables; }
    // The room's players by (numberid low, areaid high); the room window keeps them. Through
    // Players() a caller may change anything: the view collects its tables' players again when it
    // next needs them. TrackedPlayers() is for callers that tell the view of every player they
    // move to another table (NoteTable) and of changes they cannot name (ForgetTables), so that a
    // table's players are found without going through the room's other players.
    std::map<uint64_t, RoomPlayer>& Players()
    {
        m_tablesKnown = false;
        return m_players;
    }
    std::map<uint64_t, RoomPlayer>& TrackedPlayers() { return m_players; }
    // The player is at the table, or will be once its record names it.
    void NoteTable(uint64_t key, int32_t tableid);
    void ForgetTables() { m_tablesKnown = false; }
    int32_t GetPlayerNum() const { return m_playerNum; }

    RoomPlayer* FindPlayer(uint64_t key);
    // The first player in key order at the table and seat who holds it (onlookers do not).
    RoomPlayer* FindSeatPlayer(int32_t tableid, int32_t seat);
    RoomTable* FindTable(int32_t tableid);
    // The table's players with a seat of the table, sorted by seat; recounts its onlookers.
    int PlayersAtTable(std::vector<RoomPlayer*>& out, RoomTable& table);
    bool HitTestSeat(int x, int y, int& tableid, int& seat);
    void RedrawTable(int32_t tableid);

    // The game server's seat change and move, applied before the room acts on them.
    void ChangeSeat(int32_t numberid, int32_t areaid, int32_t oldTableid, int32_t oldSeat, uint8_t oldTableLocked,
                    int32_t tableid, int32_t seat, uint8_t tableLocked);
    void MovePlayer(int32_t areaid, int32_t numberid, int32_t tableid, int32_t seat, int32_t oldTableid);
    // The link is lost: no table is locked or watched and the room has no players.
    void ResetTables();

    // Seat rules and requests (RoomCtrlExSeats.cpp).
    int GetSeatState(int32_t tableid, int32_t seat);
    bool SeatAction(int state, int32_t tableid, int32_t seat);
    void KickAtSeat(int32_t tableid, int32_t seat);
    void LookOnSeat(int32_t tableid, int32_t seat);
    void SitAtTable(int32_t tableid);
    bool QuickSit();

    // Fills the shared image table with the room pictures of the skin folder (a picture that does
    // not load is left out: drawing skips it either way), while going() holds: it is asked before
    // each picture, so that a thread that is stopping ends between two; the table's entry count.
    static int LoadImages(const std::function<bool()>& going = [] { return true; });

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawCell(CDC* whole, int index) override;
    // The password of a locked table, asked for modally; false when the player cancels.
    virtual bool AskTablePassword(std::string* password);

private:
    int OnCreate();
    void ReadLayout(const std::string& gameFolder);
    void DrawTable(int index);
    // The current cell's frame over the table just drawn in the cell image.
    void DrawCurrentFrame();
    void DrawSeat(CDC* dc, const RoomPlayer* player, int seatIndex);
    void DrawChair(CDC* dc, const SeatLayout& layout, int frame);
    void DrawJoinRoom(CDC* whole);
    void PlaceJoinButton();
    void OnMouseMove(CPoint point);
    void OnLButtonDown(CPoint point);
    void OnRButtonUp(CPoint point);
    bool IsJoinRoom() const { return m_roomKind == 5; }
    // The keys of the players at the table (tableid above 0), in key order.
    const std::vector<uint64_t>& PlayersOf(int32_t tableid);

    std::vector<RoomTable> m_tables;
    CParvio* m_server = nullptr;
    std::map<uint64_t, RoomPlayer> m_players;
    // Who may be at each table (tableid above 0): every player whose record names the table is
    // among its keys; one who has moved on may still be, and goes when the table's keys are read.
    // Unknown: collected again from every player when next needed.
    std::unordered_map<int32_t, std::vector<uint64_t>> m_tablePlayers;
    size_t m_tableKeys = 0;  // the keys held for all tables
    bool m_tablesKnown = false;
    CFont m_font;
    IPlayerListSink* m_menuSink = nullptr;
    CRect m_clientRect;
    MatchItem* m_matchItem = nullptr;
    RECT m_deskRect{};
    int32_t m_chairWidth = 0;
    int32_t m_chairHeight = 0;
    POINT m_lockPos{};
    CImage m_deskImage;
    CImage m_deskInGameImage;
    CImage m_chairImage;
    COLORREF m_deskBkColor = 0;
    std::map<int, RECT> m_seatRects;
    std::map<int, SeatLayout> m_seats;
    int32_t m_playerNum = 0;
    int32_t m_lastQuickTable = -1;
    int32_t m_roomKind = 4;
    CXpButtonEx m_joinButton;
    CImage m_bkImage;
};
