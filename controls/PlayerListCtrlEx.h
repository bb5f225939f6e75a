// The room's owner-drawn player list: one RoomPlayer per row, columns and titles from server texts.
#pragma once

// Each row owns a copy of its player's record (its item data). The columns and the title table
// come as texts the game server sends; the rows sort with the signed-in player first, then by
// relation, identity and the sort column. A right click goes to the IPlayerListSink.
// Thread contract: the windows and the rows belong to the UI thread. The update operations
// (SetColumns ... SortDefault) may be called from any thread: called elsewhere, each hands
// itself to the UI thread and waits (the window layer's blocking hand-off), so updates keep
// their order and never run beside painting or sorting. A record pointer handed out
// (FindPlayerByName, the sink) is valid on the UI thread until its row changes.

#include "controls/FlatHeaderCtrl.h"
#include "controls/PlayerListSink.h"
#include "foundation/util/LevelTitle.h"
#include "foundation/util/RoomPlayer.h"
#include "platform/win/Font.h"
#include "platform/win/ImageList.h"
#include "platform/win/ListCtrl.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct ColumnDef {
    char name[52];
    int32_t kind;
    int32_t width;  // pixels
};

class CPlayerListCtrlEx : public CListCtrl {
public:
    CPlayerListCtrlEx();
    ~CPlayerListCtrlEx() override;

    // The list with its flat header, icons ("playerlist.bmp"), background and row font; FALSE
    // only when the window cannot be made.
    virtual BOOL Create(const RECT& rect, CWnd* parent, int ignored, UINT id);
    using CListCtrl::Create;

    // "name:kind:width" pieces joined by ","; the number of definitions (0 keeps everything).
    int SetColumns(const char* text);
    // "threshold:title" pieces joined by ","; the number of titles.
    int SetLevelTitles(const char* text);
    void AddOrUpdatePlayer(const RoomPlayer* player);
    int UpdatePlayer(const RoomPlayer* player);  // 0, or -1 when no row has the player
    int InsertRow(const RoomPlayer* player);     // the new row's index
    int UpdatePlayerValues(int numberid, int areaid, const PlayerValue* values);
    int RemovePlayer(int numberid, int areaid);
    RoomPlayer* FindPlayerByName(const char* nickname);
    // Keys: numberid in the low, areaid in the high 32 bits.
    int UpdatePlayers(const std::map<uint64_t, RoomPlayer>* players);
    int SortDefault();

    void SetSink(IPlayerListSink* sink) { m_sink = sink; }
    const std::vector<ColumnDef>& GetColumnDefs() const { return m_columns; }
    const std::vector<LevelTitle>& GetLevelTitles() const { return m_titles; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }

    static int StatusIcon(int32_t status);
    static int IdentityIcon(int32_t identity);

    void DrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // What the sort reads of one record, worked out once per sort.
    struct SortKey {
        bool self;
        int32_t relation;
        int icon;
        std::string text;  // the sort column's text; empty without a definition or for kind 37
        long number;       // the text as a decimal number
    };

    static int CALLBACK_CompareRows(LPARAM a, LPARAM b, LPARAM list);
    int CompareRows(const RoomPlayer* a, const RoomPlayer* b) const;
    SortKey MakeSortKey(const RoomPlayer& player) const;
    // The first row of the player, or -1; through the index of rows by player.
    int FindRow(int numberid, int areaid);
    void IndexRows();
    void ForgetRow(int row, uint64_t key);
    RoomPlayer* Record(int row) const;
    void SetRow(int row, const RoomPlayer* player);
    void SetRowValues(int row, const PlayerValue* values);
    void Sort();
    void OnColumnClick(const NMLISTVIEW* note);
    void OnRightClick(const NMITEMACTIVATE* note);
    void OnRButtonUp(POINT point);
    void FreeRecords();

    int m_sortColumn = 0;
    bool m_ascending = true;
    std::vector<ColumnDef> m_columns;
    std::vector<LevelTitle> m_titles;
    IPlayerListSink* m_sink = nullptr;
    CImageList m_images;
    CFlatHeaderCtrl m_header;
    CFont m_font;
    // The first row of each player (key: areaid high, numberid low), kept along as rows are
    // added and removed, made again from the rows after a sort. A duplicate key (InsertRow of a
    // player already listed) makes a removal index the rows again.
    std::unordered_map<uint64_t, int> m_rowOfPlayer;
    bool m_rowsIndexed = true;
    bool m_duplicateRows = false;
    // Each record's sort key while a sort runs.
    std::unordered_map<const RoomPlayer*, SortKey> m_sortKeys;
};
