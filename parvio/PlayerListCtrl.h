// The table window's owner-drawn player list: room players or the match ranking, sorting and the player menu.
#pragma once

// In room or free play (play modes 1 and 2) each row carries the list's own copy of a RoomPlayer,
// kept in m_players by player key; in a match (play mode 0) each row carries its own copy of a
// ranking entry. The local player is the table window's g_my, of which the list reads only the
// fields the UI thread alone writes (ids, identity, membership days, table, seat, status).
// Thread contract: the window, the rows and both maps belong to the UI thread. UpdatePlayers and
// SetPlayerMatchList may be called from any thread: called elsewhere they hand themselves to the
// UI thread and wait, so updates keep their order and never run beside drawing, sorting or the menu.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/FlatHeaderCtrl.h"
#include "foundation/util/RoomPlayer.h"
#include "common/protocol/MatchRecords.h"
#include "platform/win/Font.h"
#include "platform/win/ImageList.h"
#include "platform/win/ListCtrl.h"

// Status values of a RoomPlayer.
enum : int32_t {
    kStatusStanding = 1,
    kStatusSeated = 2,
    kStatusReady = 4,
    kStatusPlaying = 8,
    kStatusPlayingToo = 131072,
    kStatusWatching = 524288,
};

// Commands of the player menu.
enum : UINT {
    kMenuPlayerName = 1025,
    kMenuBeans = 1026,
    kMenuScore = 1027,
    kMenuCounts = 1028,
    kMenuRates = 1029,
    kMenuWaitingAt = 1033,
    kMenuInviteWaiting = 1034,
    kMenuWatchingAt = 1035,
    kMenuInviteWatching = 1036,
    kMenuPlayingAt = 1037,
    kMenuInvite = 1038,
    kMenuKick = 1125,
    kMenuWhisper = 1126,
};

// One column of a column list "width,heading,type'...".
struct PlayerColumn {
    int width = 0;
    std::string heading;
    int type = 0;
};

// One item of the player menu; a separator has id 0 and no text.
struct PlayerMenuItem {
    UINT id = 0;
    std::string text;
    bool grayed = false;
    bool separator = false;
};

// The key of a player: numberid in the low half, areaid in the high half.
uint64_t PlayerKey(int32_t numberid, int32_t areaid);
// The icon of column 0 for a room player's status, or -1 for none.
int RoomStatusIcon(int32_t status);
// The icon of column 0 for a ranking entry's status.
int MatchStatusIcon(int32_t status);
// The entries of exactly three pieces, in order; the others are skipped.
std::vector<PlayerColumn> ParsePlayerColumns(const std::string& list);
// The menu for the chosen player p, seen by the local player l at a table of the match id.
std::vector<PlayerMenuItem> BuildPlayerMenu(const RoomPlayer& p, const RoomPlayer& l, int32_t matchid);
// The room-play order of two rows (negative: a first) for the sort column and direction; the
// local player comes first whatever the direction.
int ComparePlayers(const RoomPlayer* a, const RoomPlayer* b, const RoomPlayer& local, int column, bool ascending);

class CPlayerListCtrl : public CListCtrl {
public:
    CPlayerListCtrl();
    ~CPlayerListCtrl() override;

    // A visible report list with fixed-height owner-drawn rows and the flat header.
    virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    using CListCtrl::Create;

    // The folder of "playerlist.bmp" (ends with a separator); before Init.
    void SetSkinFolder(const std::string& folder) { m_skinfolder = folder; }
    void Init(const std::string& columns, CWnd* table, int playmode, int32_t matchid);
    void UpdatePlayers(const std::map<uint64_t, RoomPlayer>& players);
    void SetPlayerMatchList(const RankEntry* entries, int count);
    // Writes one row's icon and texts from the player (room play) or the entry (a match), comparing
    // with the row's current record; false for a refused record.
    bool SetPlayerOnItem(int row, const RoomPlayer* player, const RankEntry* entry);
    void RemovePlayer(int32_t numberid, int32_t areaid);
    void UpdateRow(int row, const RoomPlayer& player);
    void SetMatchRow(int row, const RankEntry& entry);
    // The first player of the last update (key order) at the seat who is not watching; an empty
    // record when there is none.
    RoomPlayer FindSeatedPlayer(int32_t seat) const;
    int CompareRows(LPARAM a, LPARAM b) const;
    // The chosen player's menu at the point (screen coordinates).
    void ShowPlayerMenu(const RoomPlayer* record, int x, int y);
    // Command 1125: asks the table window to remove the chosen player.
    void OnKick();
    // A right click at the client point: the row's menu, or nothing.
    void OnRightClick(POINT point);
    void OnColumnClick(int column);

    void DrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    int PlayMode() const { return m_playmode; }
    int SortColumn() const { return m_sortColumn; }
    bool Ascending() const { return m_ascending; }
    const std::vector<int>& ColumnTypes() const { return m_columnTypes; }
    const RoomPlayer* ChosenPlayer() const { return m_chosen; }
    const int32_t* KickBlock() const { return m_kick; }
    size_t RecordCount() const { return m_players.size(); }

protected:
    // Shows the menu and runs it until it closes (a chosen item comes back as WM_COMMAND).
    virtual void TrackMenu(const std::vector<PlayerMenuItem>& items, int x, int y);

private:
    static int CALLBACK_Compare(LPARAM a, LPARAM b, LPARAM list);
    const RoomPlayer* Player(int row) const;
    const RankEntry* Entry(int row) const;
    int FindRow(int32_t numberid, int32_t areaid) const;
    void DeleteRow(int row);
    void DeleteAllRows();
    void Sort();
    void SetCell(int column, int row, const std::string& text);
    void LogMatchRows(const char* format) const;

    CImageList m_images;
    CFlatHeaderCtrl m_header;
    CFont m_font;
    std::string m_skinfolder;
    std::vector<int> m_columnTypes;
    int m_playmode = 0;
    int32_t m_matchid = 0;
    CWnd* m_maindlg = nullptr;
    int m_sortColumn = 0;
    bool m_ascending = true;
    std::map<uint64_t, RoomPlayer*> m_players;  // the row records of room play
    std::map<uint64_t, RoomPlayer> m_allPlayers;  // every player of the last update
    const RoomPlayer* m_chosen = nullptr;
    int32_t m_kick[3] = {0, 0, 0};  // match id, table, seat of the chosen player, sent with 13031
};
