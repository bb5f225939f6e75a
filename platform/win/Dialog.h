// A dialog window: modal with its own loop, or modeless.
#pragma once

// Stands in for the class library's dialog class. UI thread only. The modal loop keeps
// serving sends from other threads.

#include "Wnd.h"

class QEventLoop;

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the dialog, runs OnInitDialog, disables the owner, shows the dialog and runs its
    // loop until EndDialog; then destroys it and gives EndDialog's result (-1 when it could not
    // be created).
    virtual intptr_t DoModal();
    // Modeless: creates the dialog and runs OnInitDialog; it shows when the template says so.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Ends the modal loop with the result; a modeless dialog is hidden.
    void EndDialog(int result);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The dialog manager: Enter gives IDOK, Escape IDCANCEL.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    UINT m_nIDHelp = 0;  // the template id
    CWnd* m_pParentWnd = nullptr;

private:
    BOOL CreateFromTemplate(CWnd* parent, bool modal);

    QEventLoop* m_loop = nullptr;
    int m_result = IDCANCEL;
    bool m_ended = false;
    bool m_modal = false;
};
