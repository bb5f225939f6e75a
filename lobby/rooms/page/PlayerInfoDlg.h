// The own player card of the main window: the signed-in player under the logo.
#pragma once

// UI thread only. Until the card's value lines and icons exist it shows its background and the
// player's nickname; a click on the avatar reports 3000 to the command sink. It answers the main
// window's refresh and lock messages (MainDialog.h).

#include "controls/ButtonClickSink.h"
#include "platform/win/Dialog.h"
#include "platform/win/Image.h"
#include "platform/win/Rect.h"

class CPlayerInfoDlg : public CDialog {
public:
    enum { IDD = 113 };
    static constexpr int kAvatarCommand = 3000;

    CPlayerInfoDlg();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetCommandSink(IButtonClickSink* sink) { m_commandSink = sink; }
    // Replaces the background by the picture, premultiplied.
    void SetBackground(const char* path);
    void SetMachineLock(bool locked) { m_machineLock = locked; }
    bool GetMachineLock() const { return m_machineLock; }
    // Repaints the card from the local player's record.
    void RefreshValues();
    // A lock result: not 0 changes nothing (true); 0 flips the account-to-machine lock (false).
    bool ToggleMachineLock(int keep);

private:
    void OnPaint();

    IButtonClickSink* m_commandSink = nullptr;
    CImage m_bkImage;
    bool m_machineLock = false;
    CRect m_avatarRect{11, 11, 75, 75};
};
