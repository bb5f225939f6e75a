// The own player card of the main window: the signed-in player under the logo.
#include "PlayerInfoDlg.h"

#include "controls/ResourceFolder.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/core/MainDialog.h"
#include "platform/browser/WebAddress.h"
#include "platform/draw/AvatarMap.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/ClientDC.h"
#include "platform/win/Cursor.h"
#include "platform/win/DialogTemplate.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLevelGlyphs = 14;
constexpr int32_t kLevelStrip = 301;  // "ico.png" in the shared image table
constexpr int32_t kChuArea = 430000;  // its coin is called by another name
constexpr BYTE kLinkFontFamily = 0x30;
const CRect kAvatarRect{11, 11, 75, 75};
const CRect kBeanRect{107, 39, 228, 55};
const CRect kCoinRect{237, 39, 358, 55};
const CRect kCharmRect{107, 61, 228, 77};
const CRect kMemberLineRect{87, 83, 292, 103};

// The membership icon shows for a member, also a lapsed one (identity at least Member, or Lapsed).
bool ShowsIdentityIcon(const RoomPlayer& self)
{
    return self.base.identity >= PlayerIdentity::Member || self.base.identity == PlayerIdentity::Lapsed;
}

const char* MemberLineText(const RoomPlayer& self)
{
    return self.IsMember() ? "欢迎您尊贵的会员" : "加入会员即享众多贴心功能";
}

std::string Format(const char* format, int32_t value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string IdentityTip(const RoomPlayer& self)
{
    char text[256];
    if (self.IsMember())
        std::snprintf(text, sizeof text, "您已成为会员%d天，距离会员到期还有%d天。", self.base.memberdays,
                      self.base.memberleftdays);
    else if (ShowsIdentityIcon(self))
        std::snprintf(text, sizeof text, "您已失去会员资格%d天，马上开通会员即享众多贴心特权。",
                      -self.base.memberleftdays);
    else
        return "您还不是会员,无法畅享众多贴心特权";
    return text;
}

}  // namespace

CPlayerInfoDlg::CPlayerInfoDlg() : CPanelDialog(IDD)
{
    DialogTemplate card;
    card.width = 364;
    card.height = 101;
    card.style = WS_CHILD;
    card.font = "宋体";
    card.fontPoints = 9;
    card.controls = {{"Static", kMemberLinkId, "", SS_LEFT | WS_VISIBLE, kMemberLineRect.left, kMemberLineRect.top,
                      kMemberLineRect.Width(), kMemberLineRect.Height()}};
    RegisterDialogTemplate(IDD, card);
}

CPlayerInfoDlg::~CPlayerInfoDlg()
{
    DestroyWindow();
}

BOOL CPlayerInfoDlg::OnInitDialog()
{
    CPanelDialog::OnInitDialog();
    CreateFonts();
    const RoomPlayer self = g_localPlayer.GetSelf();
    m_identityIcon.Create(this);
    ShowLevel(self);
    PlaceName(self);
    LoadImageFile(&m_coin3Image, (ResourceFolder() + "coin3.png").c_str(), true);
    LoadImageFile(&m_charmImage, (ResourceFolder() + "charm.png").c_str(), true);
    ShowIdentity(self);
    SetUpMemberLink(self);
    m_tooltip.Create(this);
    UpdateTooltips();
    return TRUE;
}

// Sizes in points at the screen's vertical resolution.
void CPlayerInfoDlg::CreateFonts()
{
    CClientDC dc(this);
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
    const auto height = [dpi](int points) { return -(points * dpi / 72); };
    m_nameFont.CreateFont(height(9), 0, 0, 0, 700, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    m_valueFont.CreateFont(height(9), 0, 0, 0, 100, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    m_linkFont.CreateFont(height(10), 0, 0, 0, 700, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, kLinkFontFamily,
                          "宋体");
}

// A lapsed membership shows the plain icon (PlayerIdentity::Lapsed).
void CPlayerInfoDlg::ShowIdentity(const RoomPlayer& self)
{
    if (!m_identityIcon.GetSafeHwnd())
        return;
    m_identityIcon.SetIdentity(self.GetEffectiveIdentity());
    m_identityIcon.Invalidate(FALSE);
}

// The level icons are made again when the level's text changes, since their size follows it.
void CPlayerInfoDlg::ShowLevel(const RoomPlayer& self)
{
    CImage* strip = GetAvatarImage(kLevelStrip);
    if (!strip)
        return;
    const std::string text = LevelIconText(LevelFromExperience(self.value.experience));
    if (m_levelIcons.GetSafeHwnd()) {
        if (m_levelIcons.GetText() == text)
            return;
        m_levelIcons.DestroyWindow();
    }
    m_levelIcons.Create(strip, kLevelGlyphs, text, 0, 0, 0, 0, 0, this);
}

void CPlayerInfoDlg::SetUpMemberLink(const RoomPlayer& self)
{
    if (!m_memberLink.SubclassDlgItem(kMemberLinkId, this))
        return;
    m_memberLink.m_link.first = CGlobalConfig::GetString("config.mainsite");
    m_memberLink.m_link.second = "开通会员";
    m_memberLink.m_link.sink = this;
    m_memberLink.MoveWindow(&kMemberLineRect);
    m_memberLink.SetFont(&m_linkFont);
    m_memberLink.SetWindowText(MemberLineText(self));
}

LRESULT CPlayerInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORSTATIC:
        if (m_memberLink.GetSafeHwnd() && reinterpret_cast<HWND>(lParam) == m_memberLink.GetSafeHwnd())
            return OnCtlColorStatic(wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(CPoint(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        if (kAvatarRect.PtInRect(CPoint(lParam)) && m_commandSink)
            m_commandSink->OnButtonClick(kAvatarCommand);
        return 0;
    case DialogMessage::kRefreshValues:
        RefreshValues();
        return 1;
    case DialogMessage::kUpdateTooltips:
        UpdateTooltips();
        return 1;
    case DialogMessage::kToggleMachineLock:
        return ToggleMachineLock(static_cast<int>(wParam)) ? 1 : 0;
    default:
        break;
    }
    return CPanelDialog::WindowProc(message, wParam, lParam);
}

void CPlayerInfoDlg::SetBackground(const char* path)
{
    m_bkImage.Destroy();
    LoadImageFile(&m_bkImage, path, true);
}

// The icons follow the record too: the card is made once, and the membership or the level may
// change while it shows.
void CPlayerInfoDlg::RefreshValues()
{
    if (!GetSafeHwnd())
        return;
    const RoomPlayer self = g_localPlayer.GetSelf();
    ShowIdentity(self);
    ShowLevel(self);
    const CRect oldName = m_nameRect;
    PlaceName(self);
    // The nickname's band up to the right edge: a longer name and the icons after it move.
    const CRect nameBand(std::min(oldName.left, m_nameRect.left), m_nameRect.top - 3, m_clientRect.right, 36);
    for (const CRect& area : {nameBand, kAvatarRect, kBeanRect, kCoinRect, kCharmRect, kMemberLineRect})
        InvalidateRect(&area, TRUE);
    if (m_memberLink.GetSafeHwnd())
        m_memberLink.SetWindowText(MemberLineText(self));
}

void CPlayerInfoDlg::UpdateTooltips()
{
    if (!m_tooltip.GetSafeHwnd())
        return;
    m_tooltip.RemoveAllTools();
    const RoomPlayer self = g_localPlayer.GetSelf();
    if (m_levelIcons.GetSafeHwnd())
        m_tooltip.AddTool(&m_levelIcons, ActivityText(), kPanelTooltipStyle);
    if (m_identityIcon.GetSafeHwnd())
        m_tooltip.AddTool(&m_identityIcon, IdentityTip(self), kPanelTooltipStyle);
}

bool CPlayerInfoDlg::ToggleMachineLock(int keep)
{
    if (keep != 0)
        return true;
    m_machineLock = !m_machineLock;
    return false;
}

void CPlayerInfoDlg::DrawPanel(CDC* dc)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    dc->FillSolidRect(&m_clientRect, RGB(255, 255, 255));  // under a background with see-through parts
    if (!m_bkImage.IsNull())
        m_bkImage.AlphaBlend(dc, 0, 0);
    if (!m_coin3Image.IsNull())
        m_coin3Image.AlphaBlend(dc, 88, 36);
    if (!m_charmImage.IsNull())
        m_charmImage.AlphaBlend(dc, 88, 59);
    DrawAvatar(dc, self);
    // The icons are placed when the record changes, never here: a window moved while its parent
    // paints is drawn only where the paint reached (a sliver). A name that changed unannounced
    // has them placed again once this paint is over.
    if (m_placedName != self.base.nickname)
        PostMessage(DialogMessage::kRefreshValues);
    DrawTextTransparent(dc, m_nameRect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, self.base.nickname,
                        self.IsMember() ? kMemberColour : kPlainColour, &m_nameFont);
    DrawValues(dc, self);
}

// The avatar's picture from its full size into the avatar square, smoothly.
void CPlayerInfoDlg::DrawAvatar(CDC* dc, const RoomPlayer& self)
{
    CImage* avatar = GetAvatarImage(self.base.clientavatar);
    if (!avatar || avatar->IsNull())
        return;
    CDC source;
    source.CreateCompatibleDC(dc);
    source.SelectObject(static_cast<HGDIOBJ>(static_cast<HBITMAP>(*avatar)));
    const int oldMode = dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(kAvatarRect.left, kAvatarRect.top, kAvatarRect.Width(), kAvatarRect.Height(), &source, 0, 0,
                   avatar->GetWidth(), avatar->GetHeight(), SRCCOPY);
    dc->SetStretchBltMode(oldMode);
    source.SelectObject(static_cast<HGDIOBJ>(nullptr));
}

// Where the nickname is drawn, in the name's font.
CRect CPlayerInfoDlg::NameRectOf(CDC* dc, const RoomPlayer& self)
{
    CFont* old = dc->SelectObject(&m_nameFont);
    const CSize name = dc->GetTextExtent(self.base.nickname);
    dc->SelectObject(old);
    return CRect(88, 14, 88 + name.cx, 14 + name.cy);
}

// The nickname's place and the icons after it, repainted whole where they now stand.
void CPlayerInfoDlg::PlaceName(const RoomPlayer& self)
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    m_nameRect = NameRectOf(&dc, self);
    m_placedName = self.base.nickname;
    PlaceIcons(ShowsIdentityIcon(self));
    for (CWnd* icon : {static_cast<CWnd*>(&m_identityIcon), static_cast<CWnd*>(&m_levelIcons)})
        if (icon->GetSafeHwnd())
            icon->Invalidate(TRUE);
}

// After the nickname: the membership icon (when shown), then the level icons.
void CPlayerInfoDlg::PlaceIcons(bool withIdentity)
{
    CRect icon;
    if (m_identityIcon.GetSafeHwnd()) {
        m_identityIcon.GetClientRect(&icon);
        if (withIdentity)
            m_identityIcon.SetWindowPos(nullptr, m_nameRect.right + 3, m_nameRect.top - 3, 0, 0,
                                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_identityIcon.ShowWindow(withIdentity ? SW_SHOW : SW_HIDE);
    }
    if (!m_levelIcons.GetSafeHwnd())
        return;
    const CPoint at = withIdentity ? CPoint(m_nameRect.right + icon.Width() + 5, m_nameRect.top)
                                   : CPoint(m_nameRect.right + 3, m_nameRect.top - 3);
    m_levelIcons.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPlayerInfoDlg::DrawValues(CDC* dc, const RoomPlayer& self)
{
    constexpr UINT kLine = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    DrawTextTransparent(dc, kBeanRect, kLine, Format("欢乐豆：%d", self.value.coin3).c_str(), kPlainColour,
                        &m_valueFont);
    const char* coin = self.areaid == kChuArea ? "楚  币：%d" : "金  币：%d";
    DrawTextTransparent(dc, kCoinRect, kLine, Format(coin, self.value.coin2).c_str(), kPlainColour, &m_valueFont);
    DrawTextTransparent(dc, kCharmRect, kLine, Format("魅  力：%d", self.value.charm).c_str(), kCharmColour,
                        &m_valueFont);
}

// The membership line in the member's colour or the link colour, on the card's own ground.
LRESULT CPlayerInfoDlg::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    CPanelDialog::WindowProc(WM_CTLCOLORSTATIC, wParam, lParam);
    auto* dc = reinterpret_cast<CDC*>(wParam);
    dc->SetTextColor(g_localPlayer.GetSelf().IsMember() ? kMemberColour : kJoinLinkColour);
    dc->SetBkMode(TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

void CPlayerInfoDlg::OnMouseMove(CPoint point)
{
    SetCursor(LoadCursor(nullptr, kAvatarRect.PtInRect(point) ? IDC_HAND : IDC_ARROW));
}

// The membership line opens the member's privileges, or how to become one.
void CPlayerInfoDlg::OnLinkAction(int, std::string, std::string)
{
    const bool member = g_localPlayer.GetSelf().IsMember();
    OpenWebAddress(CGlobalConfig::GetString(member ? "config.hall.vipprivilege" : "config.hall.tobevip"));
}
