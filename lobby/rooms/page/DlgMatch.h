// The match sign-up page of the room page: the match it shows.
#pragma once

// UI thread only. Until the sign-up page's own controls exist it shows the match's name and
// status on a plain face.

#include "platform/win/Dialog.h"

#include <memory>

class CMatchClient;
struct MatchItem;

class CDlgMatch : public CDialog {
public:
    enum { IDD = 111 };

    explicit CDlgMatch(CMatchClient* client);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetMatch(MatchItem* entry);
    MatchItem* GetMatch() const { return m_entry; }

private:
    void OnPaint();

    CMatchClient* m_client;
    MatchItem* m_entry = nullptr;
    std::shared_ptr<MatchItem> m_share;  // the game list may drop the entry's node while it shows
};
