// The card dialog: a novice or recharge card's sixteen-character code, redeemed with message 25170.
#pragma once

// UI thread only. The main window makes it once and keeps it; it is shown and hidden, never
// rebuilt. The lobby core delivers every 25170 answer as DialogMessage::kResult (wParam 0,
// lParam the ResultInfo) while the window exists, shown or hidden.

#include <memory>
#include <string>

#include "PasteEdit.h"
#include "controls/ButtonBar.h"
#include "controls/MessageDlg.h"
#include "controls/StaticLink.h"
#include "platform/win/Dialog.h"
#include "platform/win/Font.h"
#include "platform/win/Image.h"
#include "lobby/core/LobbyMessages.h"

class INoviceCardSink;
struct ResultInfo;

class CNoviceCardDlg : public CDialog,
                       public IButtonClickSink,
                       public IStaticLinkSink,
                       public IPasteSink,
                       public IMessageDlgSink {
public:
    enum { IDD = 107 };
    enum Control { kCode1 = 1032, kCode2 = 1033, kCode3 = 1088, kCode4 = 1034, kLink = 1048, kAutoShow = 1089 };
    enum Button { kCloseButton = 1000, kOkButton = 2000 };

    CNoviceCardDlg(CWnd* parent, INoviceCardSink* sink);
    ~CNoviceCardDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The title drawn at the top.
    void SetCardKind(const char* title);
    void OnButtonClick(int id) override;
    void OnLinkId(int) override {}
    void OnLinkAction(int kind, std::string address, std::string title) override;
    void OnPasteCode(const std::array<std::string, 4>& groups) override;
    void OnMessageResult(int button, int id) override;
    // Always 1.
    LRESULT OnResultMessage(const ResultInfo& result);

    CMessageDlg* GetMessageDlg() const { return m_messageDlg.get(); }
    CPasteEdit& GetCodeBox(int index) { return m_codes[index]; }

private:
    void OnPaint();
    void OnCodeUpdate(int id);
    void Submit();
    void EmptyCodes();
    void Close(int result);

    CFont m_normalFont;
    CFont m_boldFont;
    std::string m_title;
    CImage m_background;
    CRect m_dragBand;
    IButtonBar* m_closeBar = nullptr;
    IButtonBar* m_okBar = nullptr;
    INoviceCardSink* m_sink;
    CStaticLink m_link{0, false};
    CPasteEdit m_codes[4];
    std::unique_ptr<CMessageDlg> m_messageDlg;
};
