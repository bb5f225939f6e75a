// What the bank's pages share on their white page: the OK button, the result they await and the amount edits.
#pragma once

// A child page of the bank dialog. UI thread only: the lobby core hands a page its result as
// WM_USER+4096 (OnResultMessage).

#include <cstdint>

#include "WhitePage.h"
#include "platform/win/DialogTemplate.h"

// A page's template: a white child as wide as the bank's content, with these controls.
DialogTemplate BankPageTemplate(std::vector<DialogControl> controls);

class CBankPage : public CWhitePage {
public:
    enum { kOkButton = 2000 };
    // The focus ids that name no control: closing the box then focuses nothing.
    enum { kNoFocus = 1 };

    explicit CBankPage(UINT templateId);

    // Created from the page's template (registered by the page) as a child of the bank.
    BOOL Create(CWnd* parent, CMessageDlg* messageDlg);

    // The bank shows this page (its tab chosen, or the bank itself shown): values read again and
    // the first box focused.
    virtual void OnPageShown() {}
    // The player's beans changed while the page is there (DialogMessage::kRefreshValues too): what
    // it shows of them read again, what the player typed kept where it still fits.
    virtual void OnValuesChanged() {}

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    // OK enabled again, and the focus to the control the box named.
    void OnMessageResult(int result, int userValue) override;

protected:
    virtual void OnOk() = 0;
    // WM_USER+4096; the answer goes back to the lobby core.
    virtual LRESULT OnResultMessage(WPARAM wParam, LPARAM lParam) = 0;
    // EN_CHANGE of one of the page's edits.
    virtual void OnEditChanged(int) {}

    void ShowMessage(const char* text, int flags, int focusId);
    void EnableOk(bool enable);
    // The digits of an edit as an amount; more than an int32 holds counts as the largest one.
    int32_t ReadAmount(int editId) const;
    void SetNumber(int id, int32_t value);
    // An amount above the limit is replaced by the limit; the capital line shows a non-zero amount
    // in capital numerals and is hidden at 0.
    void ClampAmount(int editId, int capitalId, int32_t limit);
    // Focus to the edit, its caret at the start.
    void FocusEdit(int editId);
};
