// The user centre's game information page: nickname, gender, head picture and figure (message 25060).
#pragma once

// A child page of the user centre. UI thread only.

#include <memory>

#include "AvatarChooser.h"
#include "AvatarPickSink.h"
#include "MePage.h"
#include "ServiceRecords.h"
#include "controls/OffscreenDC.h"
#include "controls/StaticLink.h"
#include "platform/win/Edit.h"
#include "platform/win/ToolTipCtrl.h"

class IPersonalInfoSink;

class CDlgMePage1 : public CMePage, public IStaticLinkSink, public IAvatarPickSink {
public:
    enum { IDD = 176 };

    CDlgMePage1();

    // The bridge may be null: the page then sends nothing. The message box is the user centre's.
    BOOL Create(CWnd* parent, IPersonalInfoSink* sink, CMessageDlg* messageDlg);
    // Shows the signed-in player's values again and forgets the choices not sent.
    void ResetFields();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    void OnLinkId(int id) override;
    void OnLinkAction(int, std::string, std::string) override {}
    void OnAvatarPicked(int kind, int number) override;

    // A mall result came while the page waited for its answer: the button takes clicks again.
    void EndWaiting();

    const GameInfoRequest& GetRequest() const { return m_request; }
    CAvatarChooser& GetAvatarChooser() { return m_avatars; }

private:
    void Submit();
    LRESULT OnResultMessage(int32_t code);
    void TakePlayerValues();
    void ShowPlayerValues();
    // The beans, the bank's beans and the charm of the signed-in player as they are now.
    void ShowBalances();
    void PaintFace(CDC* dc) override;
    void RepaintFrame(int id);

    IPersonalInfoSink* m_sink = nullptr;
    GameInfoRequest m_request;
    CEdit m_nickname;
    CStaticLink m_links[2]{{0, false}, {0, false}};
    CToolTipCtrl m_tips;
    std::unique_ptr<COffscreenDC> m_figure;  // the figure scene, made on the first paint
    CAvatarChooser m_avatars{this};  // built on the first click of a link
};
