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
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
    int InsertRow(const RoomPlayer* player);  // the new row's index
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
        long number;  // the text as a decimal number
    };
    // What the order of the rows depends on besides their records: the rows put in order under one
    // state stay in order under it, but for those whose records changed since.
    struct OrderState {
        int column;
        int32_t kind;  // the sort column's kind, or -1 without a definition
        bool ascending;
        uint64_t relations;  // the signed-in player's count of relation changes
        int32_t selfAreaid;
        int32_t selfNumberid;
        std::string selfAccount;
        bool operator==(const OrderState&) const = default;
    };

    int CompareRows(const RoomPlayer* a, const SortKey& keyA, const RoomPlayer* b, const SortKey& keyB) const;
    SortKey MakeSortKey(const RoomPlayer& player) const;
    OrderState CurrentOrderState() const;
    // The record of the player's first row, or null.
    RoomPlayer* FindRecord(int numberid, int areaid);
    // The rows' records, in row order, made again from the list should they differ from it.
    std::vector<RoomPlayer*>& Rows();
    void IndexRecords();
    RoomPlayer* AddRow(const RoomPlayer* player);
    void SetRow(RoomPlayer* record, const RoomPlayer* player);
    void SetRowValues(RoomPlayer* record, const PlayerValue* values);
    void Sort();
    void SortAllRows();
    void SortChangedRows();
    // Puts the rows in a new order: order holds the rows' records in it, from[i] the row that
    // becomes row i.
    void PutRowsInOrder(std::vector<RoomPlayer*> order, std::vector<int> from);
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
    // Each row's record (its item data), in row order: every change of the rows made here changes
    // it too, so that a row is found without asking the list for each row's data.
    std::vector<RoomPlayer*> m_rows;
    // The record of each player's first row (key: areaid high, numberid low). With a player in two
    // rows (InsertRow of a player already listed) the rows are searched instead.
    std::unordered_map<uint64_t, RoomPlayer*> m_recordOf;
    bool m_duplicateRows = false;
    // The rows were put in order under m_orderedAs (none: in no known order) and have kept it,
    // but for the records in m_changed, changed or added since.
    std::optional<OrderState> m_orderedAs;
    std::unordered_set<const RoomPlayer*> m_changed;
};
