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
    // be created). The object may be deleted inside its own loop (by a handler, or with its
    // owner): the loop ends, the owner is enabled again and the result so far comes back.
    virtual intptr_t DoModal();
    // Modeless: creates the dialog and runs OnInitDialog; it shows when the template says so.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Ends the modal loop with the result; a modeless dialog is hidden.
    void EndDialog(int result);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The dialog manager (CWnd::IsDialogMessage): Tab order, groups, Enter, Escape, mnemonics.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The default push button (DM_GETDEFID/DM_SETDEFID): Enter presses it.
    void SetDefID(UINT id);
    DWORD GetDefID();  // MAKELONG(id, DC_HASDEFID), or 0 when there is none
    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl();
    void PrevDlgCtrl();

protected:
    UINT m_nIDHelp = 0;  // the template id
    CWnd* m_pParentWnd = nullptr;

private:
    BOOL CreateFromTemplate(CWnd* parent, bool modal);

    // What DoModal still needs after its loop, kept on its stack: the object may be gone.
    struct ModalState {
        bool deleted = false;
        int result = IDCANCEL;
    };

    QEventLoop* m_loop = nullptr;
    ModalState* m_modalState = nullptr;
    UINT m_defId = 0;  // set by DM_SETDEFID; 0: the BS_DEFPUSHBUTTON child, if any
    int m_result = IDCANCEL;
    bool m_ended = false;
    bool m_modal = false;
};
