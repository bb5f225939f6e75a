// A dialog window: modal with its own loop, or modeless.
#pragma once

// Stands in for the class library's dialog class. UI thread only. The modal loop keeps
// serving sends from other threads.

#include "Font.h"
#include "Wnd.h"

struct DialogTemplate;

class QEventLoop;

// What DoDataExchange works with: the dialog, and whether values go to the program (TRUE) or to
// the controls.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL save) : m_pDlgWnd(dialog), m_bSaveAndValidate(save) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};
// Binds the object to the dialog's control with the id (it subclasses the control), once.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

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

    // Binds the controls (UpdateData(FALSE), which runs DoDataExchange).
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL save = TRUE);
    // Dialog units to pixels in place, by the dialog font's base units.
    void MapDialogRect(RECT* rect) const;
    virtual void OnOK();
    virtual void OnCancel();
    // Ends the modal loop with the result; a modeless dialog is hidden.
    void EndDialog(int result);
    // EndDialog ran (from OnInitDialog on: the modal loop does not begin).
    bool IsEnded() const { return m_ended; }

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
    // A modal dialog destroyed from outside (with its owner) ends its loop; WM_DESTROY calls it,
    // also in a dialog that answers WM_DESTROY itself.
    void EndLoopOnDestroy();

    UINT m_nIDHelp = 0;  // the template id
    CWnd* m_pParentWnd = nullptr;

private:
    BOOL CreateFromTemplate(CWnd* parent, bool modal);
    // The template's controls, in order, and its font on the dialog and each of them.
    void CreateControls(const DialogTemplate& dialog);

    // What DoModal still needs after its loop, kept on its stack: the object may be gone.
    struct ModalState {
        bool deleted = false;
        int result = IDCANCEL;
    };

    CFont m_font;  // the template's font, kept while the dialog's window lives
    QEventLoop* m_loop = nullptr;
    ModalState* m_modalState = nullptr;
    UINT m_defId = 0;  // set by DM_SETDEFID; 0: the BS_DEFPUSHBUTTON child, if any
    int m_result = IDCANCEL;
    bool m_ended = false;
    bool m_modal = false;
};

// The dialog's font base units: the average width of the Latin letters (x) and the font's
// character height (y); a dialog unit is a quarter of the first across and an eighth of the
// second down. Without a font, those of the stock GUI font.
SIZE DialogBaseUnits(HWND dialog);
// GetDialogBaseUnits: those of the stock GUI font, MAKELONG(x, y).
LONG GetDialogBaseUnits();
BOOL MapDialogRect(HWND dialog, RECT* rect);

// The dialog-item helpers by handle, as the CWnd members.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
