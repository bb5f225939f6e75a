// The lobby's owner-drawn popup menu: icon column, tick, gradient selection, side bar, accelerators.
#pragma once

// Every item is owner-drawn from a CMenuXPItem (the item's data, recognised by its signature):
// each drawing step is virtual so a derived menu can change one part of the look. The menu
// owns its items and its CMenuXP submenus and deletes them with itself. UI thread only.

#include "platform/win/Bitmap.h"
#include "platform/win/DC.h"
#include "platform/win/Font.h"
#include "platform/win/ImageList.h"
#include "platform/win/Menu.h"

#include <cstdint>
#include <string>

class CMenuXPItem {
public:
    CMenuXPItem() = default;
    ~CMenuXPItem();
    CMenuXPItem(const CMenuXPItem&) = delete;
    CMenuXPItem& operator=(const CMenuXPItem&) = delete;

    static constexpr uint32_t kSignature = 0x505A0A0;

    uint32_t m_signature = kSignature;
    uint32_t m_id = 0;
    bool m_separator = true;
    bool m_sideBar = false;
    bool m_iconOnly = false;
    std::string m_text;  // GBK; the accelerator follows a tab
    HICON m_icon = nullptr;  // owned
    int32_t m_size = 16;  // icon size and side-bar width
};

class CMenuXP : public CMenu {
public:
    CMenuXP();
    ~CMenuXP() override;

    void SetMenuFont(LOGFONT font);
    // The flags get MF_OWNERDRAW; an accelerator adds "\t" and its text to the item's text.
    BOOL AppendItem(UINT flags, CMenuXPItem* item, const ACCEL* accelerator = nullptr);
    BOOL AppendPopup(UINT flags, CMenuXP* submenu, CMenuXPItem* item);
    BOOL AppendSeparator();

    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;
    virtual void DrawBackground(CDC* dc, RECT rect, bool selected, bool disabled);
    virtual void DrawIconFrame(CDC* dc, RECT rect, bool selected, bool disabled, bool checked);
    virtual void DrawIcon(CDC* dc, RECT rect, HICON icon, bool selected, bool disabled, bool checked);
    virtual void DrawSideBar(CDC* dc, RECT rect, HICON icon, std::string text);
    virtual void DrawText(CDC* dc, RECT rect, std::string text, bool bold, bool selected, bool disabled);
    virtual void DrawTick(CDC* dc, RECT rect, bool selected);
    virtual void DrawColorText(CDC* dc, RECT rect, std::string text, COLORREF colour);
    virtual void DrawIconColumn(CDC* dc, RECT rect, bool selected, bool disabled, bool checked);

    // The accelerator's text: "Ctrl+", "Shift+", "Alt+" and the key's name.
    static std::string AcceleratorText(const ACCEL& accelerator);

    CFont m_font;
    COLORREF m_backColour;
    COLORREF m_highlightColour;
    COLORREF m_textColour;
    COLORREF m_highlightTextColour;
    COLORREF m_disabledColour;
    COLORREF m_sideBarStart = 0x5C3E2D;
    COLORREF m_sideBarEnd = 0x5C3E2D;
    COLORREF m_iconColumnColour;
    COLORREF m_selectionStart;
    COLORREF m_selectionEnd;
    uint32_t m_selectionBorder = 0xFF000000;  // ARGB
    CBitmap* m_backPicture = nullptr;  // owned; unselected items show it when set
    CDC m_pictureDC;
    int32_t m_style = 0;  // 2: the flat variant

private:
    void MakeBoldFont(CFont* bold) const;
};
