// The own player card of the main window: the signed-in player under the logo.
#pragma once

// UI thread only. It draws the local player's avatar, nickname, membership and level icons and the
// bean, coin and charm lines from g_localPlayer, shows the membership line and the icons' tooltips,
// reports a click on the avatar to the command sink (3000), and answers the main window's refresh,
// tooltip and lock messages (MainDialog.h).

#include "controls/ButtonClickSink.h"
#include "controls/IdentityCtrl.h"
#include "controls/LevelCtrl.h"
#include "controls/PanelDialog.h"
#include "controls/StaticLink.h"
#include "platform/win/Font.h"
#include "platform/win/Image.h"
#include "platform/win/Rect.h"

#include <string>

struct RoomPlayer;

class CPlayerInfoDlg : public CPanelDialog, private IStaticLinkSink {
public:
    enum { IDD = 113 };
    static constexpr int kMemberLinkId = 1098;
    static constexpr int kAvatarCommand = 3000;
    static constexpr COLORREF kMemberColour = RGB(250, 84, 23);
    static constexpr COLORREF kPlainColour = RGB(53, 45, 43);
    static constexpr COLORREF kCharmColour = RGB(255, 0, 0);
    static constexpr COLORREF kJoinLinkColour = RGB(51, 102, 208);

    CPlayerInfoDlg();
    ~CPlayerInfoDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetCommandSink(IButtonClickSink* sink) { m_commandSink = sink; }
    // Replaces the background by the picture, premultiplied.
    void SetBackground(const char* path);
    void SetMachineLock(bool locked) { m_machineLock = locked; }
    bool GetMachineLock() const { return m_machineLock; }
    // Redraws the value areas from the local player's record and sets the membership line's text.
    void RefreshValues();
    // Rebuilds the tooltips of the level and membership icons.
    void UpdateTooltips();
    // A lock result: not 0 changes nothing (true); 0 flips the account-to-machine lock (false).
    bool ToggleMachineLock(int keep);

    // The card's parts, for the main window's tests.
    CIdentityCtrl& IdentityIcon() { return m_identityIcon; }
    CLevelCtrl& LevelIcons() { return m_levelIcons; }
    CStaticLink& MemberLink() { return m_memberLink; }
    // Where the nickname was drawn last (its text size from (88, 14)).
    CRect NicknameRect() const { return m_nameRect; }

private:
    void CreateFonts();
    // The membership icon's picture and the level icons' text from the player's record.
    void ShowIdentity(const RoomPlayer& self);
    void ShowLevel(const RoomPlayer& self);
    void SetUpMemberLink(const RoomPlayer& self);
    void DrawPanel(CDC* dc) override;
    void DrawAvatar(CDC* dc, const RoomPlayer& self);
    void PlaceIcons(bool withIdentity);
    CRect NameRectOf(CDC* dc, const RoomPlayer& self);
    void PlaceName(const RoomPlayer& self);
    void DrawValues(CDC* dc, const RoomPlayer& self);
    LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(CPoint point);
    void OnLinkId(int) override {}
    void OnLinkAction(int kind, std::string address, std::string text) override;

    IButtonClickSink* m_commandSink = nullptr;
    CImage m_bkImage;
    CImage m_coin3Image;
    CImage m_charmImage;
    CFont m_nameFont;
    CFont m_valueFont;
    CFont m_linkFont;
    CIdentityCtrl m_identityIcon;
    CLevelCtrl m_levelIcons;
    CStaticLink m_memberLink{0, false};
    bool m_machineLock = false;
    CRect m_nameRect{88, 14, 88, 14};
    std::string m_placedName;  // the nickname the icons were placed after
};
