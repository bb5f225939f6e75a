// The profile of a player of the room: the room's facts about the player and the signature asked from the game server.
#include "DlgPlayerInfo.h"

#include <cstdio>

#include "ServiceRecords.h"
#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "lobby/clients/Parvio.h"
#include "platform/draw/AvatarMap.h"
#include "platform/win/Button.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"

namespace {

// Shows one player's profile and fetches the signature separately. SetPlayer copies the player,
// fills the labels and sends a query; the answer comes later through SetSignature, or a refusal
// through OnResult. m_awaitingSignature and the copy in m_player link these steps: they decide
// whether an incoming signature belongs to the profile on display. Closing hides the window, so
// the same object can be given the next player.
constexpr int kAvatarSize = 96;

// The avatar's Static lacks WS_VISIBLE because it only marks a place: DrawContent reads its
// rectangle and paints there. Label 1117 is hidden as well and has no value control beside it.
DialogTemplate ProfileTemplate()
{
    using C = CDlgPlayerInfo;
    constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
    return {.width = 360,
            .height = 400,
            .caption = "个人资料",
            .controls = {
                {"Static", C::kAvatar, "", SS_LEFT, 20, 16, kAvatarSize, kAvatarSize},
                {"Static", 1110, "数字账号：", kLabel, 130, 20, 76, 18},
                {"Static", C::kNumberid, "", kLabel, 206, 20, 130, 18},
                {"Static", 1111, "昵        称：", kLabel, 130, 46, 76, 18},
                {"Static", C::kNickname, "", kLabel, 206, 46, 130, 18},
                {"Static", 1115, "欢  乐  豆：", kLabel, 130, 72, 76, 18},
                {"Static", C::kBeans, "", kLabel, 206, 72, 130, 18},
                {"Static", 1116, "魅        力：", kLabel, 130, 98, 76, 18},
                {"Static", C::kCharm, "", kLabel, 206, 98, 130, 18},
                {"Static", 1117, "金        币：", SS_LEFT, 130, 124, 76, 18},
                {"Static", 1114, "个人资料：", kLabel, 20, 130, 90, 18},
                {"Edit", C::kSignature, "",
                 ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_VISIBLE, 20, 152, 310, 150},
                {"Button", IDOK, "关闭", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 130, 316, 90, 28},
            }};
}

}  // namespace

// Keeps a copy of the player for the title and the avatar. The labels are filled and the signature
// is asked for in SetPlayer, not here.
CDlgPlayerInfo::CDlgPlayerInfo(const RoomPlayer* player, CParvio* client, CWnd* parent)
    : CServiceDialog(IDD, parent, ProfileTemplate()), m_client(client), m_hasPlayer(player != nullptr)
{
    if (player)
        m_player = *player;
}

CDlgPlayerInfo::~CDlgPlayerInfo()
{
    // Done here while this class's members and overrides still exist; in a base destructor the
    // window's messages would no longer reach them.
    DestroyWindow();
}

BOOL CDlgPlayerInfo::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    char title[96] = "个人资料";
    // snprintf cuts a long nickname so that the title fits the 96 bytes with its terminating zero.
    if (m_hasPlayer)
        std::snprintf(title, sizeof title, "个人资料 %ld - [%s]", static_cast<long>(m_player.numberid),
                      m_player.base.nickname);
    SetTitle(title);
    if (!OpenFrame(0, 360, 400))
        return FALSE;
    MoveIntoContent(
        {kAvatar, 1110, kNumberid, 1111, kNickname, 1115, kBeans, 1116, kCharm, 1117, 1114, kSignature, IDOK});
    return TRUE;
}

LRESULT CDlgPlayerInfo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORSTATIC:
        // Labels draw without a ground of their own, so the white from DrawContent shows through.
        // In Win32 a read-only edit box sends this message too, which includes the signature box.
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
            ShowWindow(SW_HIDE);
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL)
            return 0;  // Escape does nothing
        break;
    default:
        break;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

void CDlgPlayerInfo::SetPlayer(const RoomPlayer* player)
{
    m_hasPlayer = player != nullptr;
    m_player = player ? *player : RoomPlayer();
    if (player) {
        SetDlgItemText(kNumberid, std::to_string(player->numberid).c_str());
        SetDlgItemText(kNickname, player->base.nickname);
        SetDlgItemText(kBeans, std::to_string(player->value.coin3).c_str());
        SetDlgItemText(kCharm, std::to_string(player->value.charm).c_str());
        char title[96];
        std::snprintf(title, sizeof title, "个人资料 %ld - [%s]", static_cast<long>(player->numberid),
                      player->base.nickname);
        SetTitle(title);
    } else {
        for (int id : {kNumberid, kNickname, kBeans, kCharm})
            SetDlgItemText(id, "");
    }
    SetDlgItemText(kSignature, "正在获取玩家个性签名...");
    RedrawFrame();
    Invalidate();
    // Reset before the query, so that without a player, without a client or after a failed send no
    // earlier wait is left standing.
    m_awaitingSignature = false;
    if (player && m_client) {
        SignatureRequest query;
        std::memset(&query, 0, sizeof query);
        query.value1 = player->areaid;
        query.value2 = player->numberid;
        // Marks the record as a query; the settings page leaves this field 0 when it sets a
        // signature.
        query.value3 = 1;
        m_awaitingSignature = m_client->SendProtocol<GameMsgId::Signature>(query);
    }
}

// The answer has the request's shape: the player's areaid, then numberid.
bool CDlgPlayerInfo::SetSignature(int32_t areaid, int32_t numberid, const char* text)
{
    // With player 200 on display, a late answer for player 100 fails on numberid and the wait for
    // 200 goes on. A second answer for 200 fails on the flag, which the first one cleared.
    if (!m_awaitingSignature || !m_hasPlayer || areaid != m_player.areaid || numberid != m_player.numberid) {
        LogFormat(LOG_ERROR, "CDlgPlayerInfo::SetSignature 不是所查玩家的签名 areaid = %d, numberid = %d", areaid,
                  numberid);
        return false;
    }
    m_awaitingSignature = false;
    SetDlgItemText(kSignature, text);
    return true;
}

void CDlgPlayerInfo::OnResult(int32_t code)
{
    // Success needs no action here: the text itself comes through SetSignature.
    if (code == 0)
        return;
    m_awaitingSignature = false;  // refused: no signature follows
    char text[160];
    std::snprintf(text, sizeof text, "系统繁忙，暂时不能为您获取该用户的个人资料，错误代码 = %ld，请稍后再试",
                  static_cast<long>(code));
    SetDlgItemText(kSignature, text);
}

// White content; the avatar stretched to 96 x 96 one pixel above the top left of its frame.
void CDlgPlayerInfo::DrawContent(COffscreenDC* dc)
{
    dc->FillSolidRect(&m_contentRect, RGB(255, 255, 255));
    // A missing picture or frame leaves the plain white content. The frame's rectangle is in
    // screen coordinates and has to be converted before drawing.
    CImage* avatar = m_hasPlayer ? GetAvatarImage(m_player.base.clientavatar) : nullptr;
    CWnd* frame = GetDlgItem(kAvatar);
    if (!avatar || !frame)
        return;
    CRect place;
    frame->GetWindowRect(&place);
    ScreenToClient(&place);
    avatar->Draw(dc, place.left, place.top - 1, kAvatarSize, kAvatarSize, 0, 0, avatar->GetWidth(),
                 avatar->GetHeight());
}
