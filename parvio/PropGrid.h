// The props grid of the table window: cells holding props that the player drags and swaps.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TableMessages.h"
#include "TablePanels.h"
#include "platform/win/Bitmap.h"

// A cell of the grid (panel coordinates) and the prop item in it (-1: free).
struct PropSlot {
    int32_t id = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t occupant = -1;
};

// A kind of prop: its picture (a square strip read from its left square) and its tip text.
struct PropType {
    int32_t id = -1;
    HBITMAP picture = nullptr;  // not owned by the type
    int32_t unused[3] = {-1, -1, -1};
    // Lines separated by "$", fields by "#"; a line's second field "x,y,w,h" is its box.
    std::string tip;
};

// A prop shown in the grid; the one being dragged is in no cell and follows the pointer.
struct PropItem {
    int32_t id = -1;
    int32_t type = -1;
    int32_t cell = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// UI thread only. A child window of the table window sized to its background. It only arranges
// and describes the props: its tips are drawn by the parent, and it sends no requests.
class CPropGrid : public CWnd, public IPropPanel {
public:
    CPropGrid();
    ~CPropGrid() override;

    CWnd* Window() override { return this; }
    // Keeps the background (the grid deletes it) and creates the visible child at (0, 0).
    BOOL Create(CWnd* parent, UINT id, HBITMAP background) override;
    // Cells by their id, types by their type id; a later entry of an id replaces an earlier one.
    void SetLayout(const std::vector<PropSlot>& cells, const std::vector<PropType>& types);
    // A new prop of the type in the free cell of the lowest id (none free: no cell); its id.
    int AddItem(int type);

    // The table window's side: cells numbered in order; the grid keeps the types' pictures.
    void SetItems(const std::vector<PropCell>& cells, const std::vector<PropEntry>& entries) override;
    void PlaceProp(int32_t id) override { AddItem(id); }

    const std::map<int32_t, PropSlot>& Cells() const { return m_cells; }
    const std::map<int32_t, PropItem>& Items() const { return m_items; }
    int32_t Dragged() const { return m_dragged; }
    int32_t Hovered() const { return m_hovered; }

    // The tip's size from the boxes of its text (0 x 0 without any).
    static CSize TipSize(const std::string& tip);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    PropItem* ItemAt(int x, int y);
    PropSlot* CellAt(int x, int y);
    PropSlot* FreeCell();
    void PutInto(PropItem& item, PropSlot& cell);
    void InvalidateItem(const PropItem& item);

    void OnMouseMove(int x, int y);
    void OnDragMove(int x, int y);
    void OnButtonDown(int x, int y);
    void OnButtonUp(int x, int y);
    void Paint(CDC* dc);
    void PaintItem(CDC* dc, const PropItem& item);

    CBitmap m_background;
    std::map<int32_t, PropSlot> m_cells;
    std::map<int32_t, PropType> m_types;
    std::map<int32_t, PropItem> m_items;
    int32_t m_dragged = -1;
    int32_t m_dragX = 0;  // pointer minus the dragged item's top-left corner when the drag began
    int32_t m_dragY = 0;
    int32_t m_hovered = -1;
    std::vector<std::unique_ptr<CBitmap>> m_pictures;  // the types' pictures handed over by SetItems
};
