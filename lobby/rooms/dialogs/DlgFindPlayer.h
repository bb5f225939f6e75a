// The find-player box: takes another player's nickname and shows the room's answer.
#pragma once

// UI thread only. The box sends the name to its parent (the room) with WM_USER+119; the room
// answers with ShowResult before the send returns. The room constructs the box with itself as
// parent, creates the window on first use and shows the same box again later.

#include <memory>
#include <string>

#include "controls/ButtonBar.h"
#include "controls/ButtonClickSink.h"
#include "controls/DlgBkgnd.h"
#include "controls/EditEx.h"
#include "controls/XpButtonEx.h"

class CDlgFindPlayer : public CDlgBkgnd, public IButtonClickSink {
public:
    enum { IDD = 116 };
    static constexpr int kCloseButton = 1141, kOkButton = 1142, kLabel = 1102, kNameEdit = 1011;

    explicit CDlgFindPlayer(CWnd* parent);
    ~CDlgFindPlayer() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnButtonClick(int id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Sends the typed name to the parent; an empty name sends nothing.
    void Find();
    // The room's answer: not found, found standing (table -1), or found at a table (unchanged).
    void ShowResult(bool found, int32_t tableid, int32_t seat);
    const std::string& GetStatus() const { return m_status; }

private:
    void OnPaint();
    void CentreControl(int id, int y);

    std::unique_ptr<IButtonBar> m_closeBar;
    std::string m_status;
    CRect m_statusRect{0, 109, 197, 129};
    CFont m_font;
    CXpButtonEx m_okButton;
    CEditEx m_nameEdit;
};
