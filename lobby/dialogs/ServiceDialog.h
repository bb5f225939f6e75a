// What the skinned service dialogs of a room share: their template, frame and close button, and their controls' place.
#pragma once

// UI thread only. The dialog is made once and hidden, not ended, by its close button.

#include <initializer_list>

#include "controls/ButtonBar.h"
#include "controls/ButtonClickSink.h"
#include "controls/SkinDialog.h"
#include "platform/win/DialogTemplate.h"

class CServiceDialog : public CSkinDialog, public IButtonClickSink {
public:
    // The close button hides the dialog.
    void OnButtonClick(int id) override;

protected:
    // Registers the template; the dialog cannot be maximised.
    CServiceDialog(UINT templateId, CWnd* parent, const DialogTemplate& t);
    // The derived dialog destroys its window first.
    ~CServiceDialog() override;

    // Loads the frame pieces of the skin, sizes the frame and adds the close button at the top
    // right; false, with the dialog hidden, after the system's box and the error line when a piece
    // is missing (the dialog then cancels itself).
    bool OpenFrame(long skin, int width, int height);
    // Moves the controls, placed by their template from the content's top left, into the content.
    void MoveIntoContent(std::initializer_list<int> ids);

    IButtonBar* m_closeBar = nullptr;
};
