// What the user centre's pages share: their template, their button's picture, Enter, and labels on the face.
#pragma once

// A child page of the user centre. UI thread only. Labels are drawn straight on the white face;
// Enter presses the page's button (kSubmitButton) while it is enabled.

#include <vector>

#include "WhitePage.h"
#include "platform/win/DialogTemplate.h"

class CMePage : public CWhitePage {
public:
    enum { kSubmitButton = 2000 };

    explicit CMePage(UINT templateId);

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Registers the page's template (a 440 x 340 child with the controls) and creates it in the
    // user centre; the message box is the user centre's.
    BOOL CreatePage(CWnd* parent, CMessageDlg* messageDlg, std::vector<DialogControl> controls);
    // A bar of one button with the picture of "PersonalCenter/", 155 pixels from the left and
    // top pixels down; the caller deletes it.
    IButtonBar* CreatePageButton(int top, int id, const char* picture);
    // Whether a label or button control is drawn on the face without a ground of its own.
    virtual bool IsOnFace(int) const { return true; }
};
