// The blessing dialog of a room: a wish to one player or a couple, sent as the room's chat message 18003.
#pragma once

// UI thread only. The room makes it once and shows it on its blessing command; closing only
// hides it. The lobby core calls OnResult with the reason of an 18003 answer of channel
// 0x100000 while it is visible.

#include <memory>

#include "ServiceDialog.h"
#include "controls/MessageDlg.h"
#include "lobby/rooms/treelist/TreeListCtrl.h"

class CParvio;

class CDlgBless : public CServiceDialog, public IMessageDlgSink {
public:
    enum { IDD = 190 };
    enum Control {
        kPrice = 1133,
        kHeadline = 1123,
        kNamesGroup = 1066,
        kOne = 1046,
        kOneName = 1145,
        kTwo = 1047,
        kFirstLabel = 1139,
        kFirstName = 1141,
        kSecondLabel = 1140,
        kSecondName = 1032,
        kWishGroup = 1142,
        kTree = 1126,
        kWishLabel = 1143,
        kWish = 1144,
    };

    CDlgBless(CParvio* client, CWnd* parent);
    ~CDlgBless() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMessageResult(int result, int userValue) override;

    void OnResult(int32_t code);
    CMessageDlg* GetMessageDlg() const { return m_messageDlg.get(); }
    // The wish tree, for tests that choose a wish.
    CTreeListCtrl& GetTree() { return m_tree; }

protected:
    void DrawContent(COffscreenDC* dc) override;

private:
    void FillTree();
    void OnSelectionChanged(HTREEITEM item);
    void OnSend();
    // The failure box with the error icon; focus 0 gives the focus to nobody.
    void Refuse(const char* text, int focus);
    std::string Text(int id) const;

    CParvio* m_client;
    CTreeListCtrl m_tree;
    std::unique_ptr<CMessageDlg> m_messageDlg;
};
