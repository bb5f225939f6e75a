// The player panel of the table window: its background and the player list beside it.
#pragma once

// The table window's child 4660. UI thread only, except the list's two updates (PlayerListCtrl.h).

#include "PlayerListCtrl.h"
#include "TablePanels.h"
#include "platform/win/Bitmap.h"

class CPlayerListWnd : public CWnd, public IPlayerPanel {
public:
    CPlayerListWnd() = default;
    ~CPlayerListWnd() override;

    // The panel as a visible 10 x 10 child at (0, 0) and the list inside it in the rectangle, with
    // the same id; false when the list cannot be made. The panel keeps the background.
    virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id, HBITMAP background);

    CPlayerListCtrl& List() { return m_list; }

    // IPlayerPanel
    CWnd* Window() override { return this; }
    BOOL Create(CWnd* parent, UINT id, HBITMAP background) override;
    void SetScrollSkin(const std::string& scrollImage) override;
    void SetSkinFolder(const std::string& folder) override;
    void Init(const std::string& columns, CWnd* table, int playmode, int32_t matchid) override;
    void UpdatePlayers(const std::map<uint64_t, RoomPlayer>& players) override;
    void SetPlayerMatchList(const std::vector<RankEntry>& list) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnSize(int cx, int cy);

    CBitmap m_background;
    CBitmap m_scroll;  // the skin bars' tiles, once set
    std::string m_skinfolder;
    CPlayerListCtrl m_list;
};
