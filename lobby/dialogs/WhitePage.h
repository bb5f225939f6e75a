// A white child page of a service dialog (the bank's, the user centre's): its face, its button, its dialog's message
// box.
#pragma once

// UI thread only. The page never erases its ground: each paint fills it white and draws over it
// (PaintFace). Enter and Escape never end the page; a closed box focuses the control it names.

#include "controls/ButtonBar.h"
#include "controls/MessageDlg.h"
#include "platform/win/Dialog.h"

class CWhitePage : public CDialog, public IButtonClickSink, public IMessageDlgSink {
public:
    explicit CWhitePage(UINT templateId);
    ~CWhitePage() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // 1 and 2 name no control.
    void OnMessageResult(int result, int userValue) override;

    IButtonBar* GetButtonBar() const { return m_buttonBar; }

protected:
    // Paints over the white face.
    virtual void PaintFace(CDC*) {}

    CMessageDlg* m_messageDlg = nullptr;  // the dialog's, not owned
    IButtonBar* m_buttonBar = nullptr;  // the page's button, made by the page and deleted with its window
};
