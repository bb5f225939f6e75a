// The "TreeList" window procedure and its per-window record (private to the control).
#pragma once

// Runs on the thread that owns the window (the UI thread) only. Every message that reads or
// changes the record takes the window's lock first; the lock is given back around each
// notification to the parent (so the parent may send messages to the control meanwhile) and,
// after it, the items worked on are looked up again. The structure lock flag is set while a
// sort or a sorted insert runs without the lock: insert and delete then fail.
// Split by subject: TreeListWindow.cpp (creation, styles, colours, dispatch), TreeListItems.cpp
// (items, rows, selection, scrolling, sorting), TreeListColumns.cpp (columns and the header),
// TreeListPaint.cpp (fonts and drawing), TreeListInput.cpp (hit test, mouse, keys, tips),
// TreeListEdit.cpp (in-place editors).

#include "TreeListDefs.h"
#include "TreeListParts.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CDC;
class CFont;
class CPen;

struct TreeListItem {
    LPARAM lParam = 0;
    std::string text;  // empty for a text call-back
    UINT state = 0;
    int image = I_IMAGENONE;
    int selectedImage = I_IMAGENONE;
    int row = 0;  // 1-based row; 0 when not shown
    HTREEITEM firstChild = 0, lastChild = 0, prevSibling = 0, nextSibling = 0, parent = 0;
    int level = 0;
    int textWidth = 0;  // 0 = not measured yet
    uint16_t textLength = 0;
    uint8_t callbacks = 0;  // TLCB_*
    uint8_t flags = 0;  // TLIF_*
    COLORREF textColour = 0, bkColour = 0;
    std::unique_ptr<uint8_t[]> userData;
};

struct TreeListCell {
    std::string text;
    UINT state = 0;
    int image = I_IMAGENONE;
    int textWidth = 0;
    uint16_t textLength = 0;
    uint8_t callbacks = 0;
    uint8_t flags = 0;
    COLORREF textColour = 0, bkColour = 0;
};

// Call-back flags of items and cells: asked of the parent with TVN_GETDISPINFOA.
constexpr uint8_t TLCB_TEXT = 0x01, TLCB_IMAGE = 0x02, TLCB_SELECTEDIMAGE = 0x20, TLCB_CHILDREN = 0x40;
// Item and cell flags.
constexpr uint8_t TLF_AUTOCHILDREN = 0x01, TLF_HASCHILDREN = 0x02, TLF_IMAGESHOWN = 0x04, TLF_OWNTEXTCOLOUR = 0x10,
                  TLF_OWNBKCOLOUR = 0x20, TLF_FLAGGED = 0x40;

constexpr int kMaxColumns = 32;
constexpr UINT kTipTimer = 14610;

class CTreeListWindow {
public:
    explicit CTreeListWindow(CWnd* wnd);
    ~CTreeListWindow();
    CTreeListWindow(const CTreeListWindow&) = delete;
    CTreeListWindow& operator=(const CTreeListWindow&) = delete;

    // WM_CREATE's work; false fails the creation.
    bool Create(const CREATESTRUCT* create);
    // WM_DESTROY's work.
    void Destroy();
    // Every message but WM_CREATE and WM_DESTROY; handled is false for the default procedure.
    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

private:
    friend class CTreeListLock;
    friend class CTreeListUnlocked;

    // --- window (TreeListWindow.cpp) ---
    LRESULT TreeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    LRESULT ListMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    LRESULT Notify(UINT code, NMHDR* header);
    LRESULT NotifyTree(UINT code, UINT action, const TVITEMA* oldItem, const TVITEMA* newItem, POINT point = {0, 0});
    void SetDefaultColours();
    LRESULT SetColour(int index, LPARAM value);
    void StyleChanged(DWORD oldStyle, DWORD newStyle);
    DWORD SetExtendedStyle(DWORD mask, DWORD value);
    bool LinesAtRootOf(DWORD style) const;
    HWND Hwnd() const;

    // --- items, rows, selection, scrolling (TreeListItems.cpp) ---
    TreeListItem* Item(HTREEITEM handle) const;
    TreeListCell* Cell(HTREEITEM handle, int column) const;
    TreeListCell* MakeCell(HTREEITEM handle, int column);
    bool Grow();
    HTREEITEM InsertItem(const TVINSERTSTRUCTA* insert);
    HTREEITEM SortedPosition(HTREEITEM parent, const char* text);
    void LinkItem(HTREEITEM handle, HTREEITEM parent, HTREEITEM after, bool first);
    LRESULT DeleteItem(HTREEITEM handle, bool updateRows);
    LRESULT DeleteAll();
    void UnlinkItem(HTREEITEM handle);
    LRESULT SetItem(TVITEMA* item);
    LRESULT GetItem(TVITEMA* item);
    LRESULT Expand(HTREEITEM handle, UINT code);
    int ToggleExpand(HTREEITEM handle, bool partial);
    void RebuildRows(HTREEITEM from);
    bool IsShown(HTREEITEM handle) const;
    int SelectItem(HTREEITEM handle, int column, UINT action);
    bool ToggleSelection(HTREEITEM handle, int column, UINT action);
    void FillNotifyItem(TVITEMA& out, HTREEITEM handle, int column, UINT mask);
    void ClearFlaggedCell();
    HTREEITEM NextInTree(HTREEITEM handle, HTREEITEM stop, bool descend) const;
    HTREEITEM NextSelected(HTREEITEM after, HTREEITEM stop) const;
    HTREEITEM NextUnselected(HTREEITEM after, HTREEITEM stop) const;
    LRESULT GetNextItem(HTREEITEM handle, UINT code) const;
    LRESULT SetHotCell(int column, HTREEITEM handle);
    int EnsureVisible(HTREEITEM handle, int column, bool toTop);
    void ScrollColumnIntoView(int column);
    void CalcRowHeight();
    LRESULT SetItemHeight(int height);
    void UpdateRowsPerPage();
    LRESULT SetImageList(WPARAM which, HIMAGELIST list);
    bool ItemRect(HTREEITEM handle, WPARAM code, RECT* rect) const;
    void UpdateVScroll();
    void UpdateHScroll();
    void SetTopRow(int top);
    void SetHScrollPos(int pos);
    int MaxTopRow() const;
    void VScroll(int code, int thumb);
    void HScroll(int code, int thumb);
    LRESULT MouseWheel(WPARAM wParam);
    LRESULT SortChildren(HTREEITEM parent, bool recurse, int mode, const TVSORTCB* sort);
    void SortLevel(HTREEITEM parent, bool recurse, int mode, const TVSORTCB* sort, bool top);
    const char* ItemText(HTREEITEM handle);
    LRESULT SetInsertMark(HTREEITEM handle, bool before);
    void InvalidateRow(int row);
    void InvalidateRowsFrom(int row);
    void InvalidateCell(HTREEITEM handle, int column);
    void InvalidateSelection(HTREEITEM handle, int column);
    void InvalidateColumn(int column);
    void InvalidateBody();
    int HeaderHeight() const { return m_headerHeight; }

    // --- columns and header (TreeListColumns.cpp) ---
    LRESULT InsertColumn(int position, const TLCOLUMN* column);
    LRESULT DeleteColumn(int column);
    int RecomputeEdges();
    void SizeWidth(int width);
    void SizeHeight(int height);
    LRESULT HeaderNotify(NMHDR* header);
    int BestWidth(int column);
    void TrackColumn(int column, int width);
    LRESULT SetColumnWidth(int column, int width);
    LRESULT GetColumnWidth(int column, LRESULT failure);
    LRESULT ColumnRecord(int column, TLCOLUMN* record, bool set);
    LRESULT CellColour(WPARAM cell, LPARAM colour, bool text, bool set);
    int ColumnLeft(int column) const { return m_edges[column]; }
    int ColumnRight(int column) const { return m_edges[column + 1]; }
    int LastEdge() const;

    // --- drawing (TreeListPaint.cpp) ---
    void Paint(CDC* dc);
    void PaintRow(CDC& dc, int row, int y, const struct PaintColours& colours);
    void PaintTreeColumn(CDC& dc, HTREEITEM handle, const RECT& rowRect, COLORREF rowBk,
                         const struct PaintColours& colours);
    void PaintCell(CDC& dc, HTREEITEM handle, int column, const RECT& cellRect, COLORREF rowBk,
                   const struct PaintColours& colours);
    void PaintText(CDC& dc, const std::string& text, int& measured, RECT box, int right, UINT align, bool bold,
                   bool hilite, bool underline, bool flagged, COLORREF colour, int maxChars);
    bool MeasureFont();
    CFont* ItemFont(bool bold) const;
    int MeasureText(const std::string& text, bool bold) const;
    void AskDisplayInfo(HTREEITEM handle, int column, UINT mask, TVITEMA& answer);
    HIMAGELIST BuildCheckList();
    LRESULT CreateDragImage(HTREEITEM handle, int column);

    // --- mouse, keys, tooltips, hot tracking (TreeListInput.cpp) ---
    HTREEITEM HitTest(POINT point, UINT* flags) const;
    void MouseButton(UINT message, WPARAM keys, POINT point);
    void MultiSelectClick(UINT message, WPARAM keys, HTREEITEM handle, int column, bool& done);
    void SelectRange(HTREEITEM reference, HTREEITEM clicked, int column, bool rangeMode);
    void ToggleCheck(HTREEITEM handle, POINT point);
    void ClickNotify(UINT code, HTREEITEM handle, int column, POINT point);
    void MouseMove(WPARAM keys, POINT point);
    void MouseLeave();
    void HotTrack(HTREEITEM handle, UINT flags);
    void UpdateTip(POINT point, bool fromTimer);
    void ShowTip(HTREEITEM handle, int column, const RECT& rect, const char* text, bool bold);
    void HideTip();
    void TipTimer();
    void KeyDown(UINT key);
    void Navigate(UINT key, bool shift);
    void ScrollByKey(UINT key);
    void FocusChanged(bool focused);
    void EnableChanged(bool enabled);

    // --- in-place editing (TreeListEdit.cpp) ---
    LRESULT EditLabel(HTREEITEM handle, WPARAM code);
    void CloseEdit(int mode);
    LRESULT EditorCommand(WPARAM wParam, LPARAM lParam, bool& handled);
    LRESULT ColumnEditor(int column, UINT key, POINT point);
    LRESULT SetColumnEditMode(WPARAM packed, LPARAM choices);
    LRESULT SetColumnChoiceImage(int column, int base);
    std::vector<std::string> Choices(int column) const;

    CWnd* m_wnd;  // the control's window
    int m_lock = 0;  // the window's lock: 1 while a message holds it
    bool m_structureLock = false;

    // Image lists: normal, state, cell checks; built-in flags for the last two.
    HIMAGELIST m_images = nullptr, m_stateImages = nullptr, m_checkImages = nullptr;
    bool m_stateBuiltIn = false, m_checkBuiltIn = false;
    SIZE m_imageSize{0, 0}, m_stateSize{0, 0}, m_checkSize{0, 0};

    // Fonts: the window's (null: the shared normal font), the last measured one and metrics.
    CFont* m_font = nullptr;
    CFont* m_measuredFont = nullptr;
    bool m_measuredOnce = false;
    int m_fontHeight = 0, m_underlineRow = 0, m_fixedPitch = 0;
    int m_ellipsisWidth = 0, m_boldEllipsisWidth = 0;
    CFont* m_tipFont = nullptr;

    HWND m_editor = nullptr;
    std::unique_ptr<CWnd> m_editorWnd;
    HWND m_header = nullptr;  // 0 while there are no columns
    HWND m_tip = nullptr;  // 0 with TVS_NOTOOLTIPS

    std::array<COLORREF, TLC_COUNT> m_colours{};
    std::array<bool, TLC_COUNT> m_colourSet{};

    // Geometry.
    int m_rowHeight = 0;
    bool m_heightFixed = false;
    int m_indent = 19, m_buttonOffset = 7;
    int m_headerHeight = 0;
    int m_clientWidth = 0, m_clientHeight = 0, m_bodyHeight = 0;
    int m_rowsPerPage = 0, m_fullRowsPerPage = 0;
    int m_topRow = 0, m_hPos = 0;
    int m_treeWidth = 0;
    std::array<int, 2> m_barRange{-1, -1}, m_barPage{-1, -1};

    // Items and rows.
    std::vector<std::unique_ptr<TreeListItem>> m_items;  // capacity + 1 slots, slot 0 unused
    int m_capacity = 0, m_itemCount = 0;
    HTREEITEM m_lastSlot = 0;
    HTREEITEM m_firstRoot = 0, m_lastRoot = 0;
    std::vector<HTREEITEM> m_rows;  // capacity + 1 entries
    int m_rowCount = 0;

    // Columns.
    int m_columnCount = 0;
    // Counts column inserts and deletes: work on a column stops when it changed while the parent
    // was notified (the column may be gone, or another one may hold its number).
    unsigned m_columnChanges = 0;
    std::array<std::vector<std::unique_ptr<TreeListCell>>, kMaxColumns> m_cells;  // 1..31 used
    // Edge j is the left of column j; edge count is the right of the last column, and the edge
    // after it the client width.
    std::array<int, kMaxColumns + 2> m_edges{};
    std::array<int, kMaxColumns> m_sizing{}, m_align{};
    int m_sizingCount = 0;
    struct EditSettings {
        int kind = 0;
        int flags = 0;
        std::vector<std::string> choices;
        int base = -1;
    };
    std::array<EditSettings, kMaxColumns> m_edit;

    DWORD m_style = 0, m_exStyle = 0;
    bool m_enabled = true, m_focused = false, m_linesAtRoot = false;

    // Selection.
    HTREEITEM m_caret = 0;
    int m_caretColumn = 0;
    int m_selectedCount = 0;
    HTREEITEM m_anchor = 0;
    bool m_rangeFlag = false;
    HTREEITEM m_flaggedItem = 0;
    int m_flaggedColumn = 0;
    HTREEITEM m_hotItem = 0;
    int m_hotColumn = 0;
    HTREEITEM m_insertMark = 0;

    // Mouse.
    int m_dragButton = 0;
    HTREEITEM m_dragItem = 0;
    int m_dragColumn = 0;
    bool m_deferredClick = false;
    HTREEITEM m_deferredItem = 0;  // the plain click carried out when the button goes up
    int m_deferredColumn = 0;

    // In-place edit.
    HTREEITEM m_editItem = 0;
    int m_editColumn = 0;
    int m_editorKind = 0;
    bool m_editCallback = false;

    // Tooltip.
    HTREEITEM m_tipItem = 0;
    int m_tipColumn = 0;
    int m_tipCountdown = 0;
    POINT m_tipPos{0, 0};
    RECT m_tipRect{0, 0, 0, 0};
    bool m_tipBold = false;
    char m_tipText[260] = {};
    bool m_tipTimerOn = false;

    uint32_t m_userDataSize = 0;
    char m_dispText[260] = {};
    char m_cellDispText[260] = {};
};

// Holds the window's lock for a scope.
class CTreeListLock {
public:
    explicit CTreeListLock(CTreeListWindow& w) : m_w(w) { ++m_w.m_lock; }
    ~CTreeListLock() { --m_w.m_lock; }
    CTreeListLock(const CTreeListLock&) = delete;
    CTreeListLock& operator=(const CTreeListLock&) = delete;

private:
    CTreeListWindow& m_w;
};

// Gives the window's lock back for a scope (around a notification).
class CTreeListUnlocked {
public:
    explicit CTreeListUnlocked(CTreeListWindow& w) : m_w(w), m_held(w.m_lock) { m_w.m_lock = 0; }
    ~CTreeListUnlocked() { m_w.m_lock = m_held; }
    CTreeListUnlocked(const CTreeListUnlocked&) = delete;
    CTreeListUnlocked& operator=(const CTreeListUnlocked&) = delete;

private:
    CTreeListWindow& m_w;
    int m_held;
};
