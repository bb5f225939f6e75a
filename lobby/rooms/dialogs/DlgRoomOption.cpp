// The room settings dialog: the signed-in player's table options for the room's game, and the public address.
#include "DlgRoomOption.h"

#include <mutex>

#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "foundation/base/NamedThread.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/startup/PublicAddressLookup.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Button.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/GdiHandles.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messaging.h"
#include "lobby/core/LobbyMessages.h"

// The worker that reads the public-address page for one opening of the dialog.
class CRoomIpLookup : public CNamedThread {
public:
    // Only stores its arguments; StartIpLookup starts the thread once the object is complete.
    CRoomIpLookup(std::string url, HWND window) : CNamedThread("roomip"), m_url(std::move(url)), m_window(window) {}
    // The worker is stopped here because Run uses this class's members; by the time the base
    // destructor runs they would be gone.
    ~CRoomIpLookup() override { Stop(10000); }

    // The text after "我的IP：", once the answer was posted.
    std::string Answer()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answer;
    }

protected:
    void Run() override
    {
        std::string page;
        // A failed fetch yields a fixed text in place of an address, so the label gets an answer
        // either way. The fetch runs outside the lock, which keeps Answer from blocking the UI
        // thread for its duration.
        const std::string answer = FetchSmallPage(m_url, &page, *this) ? ParseRoomOptionIpPage(page) : "外网未连接!";
        {
            // The answer is stored before the message is posted, so the UI thread finds it
            // complete when it handles kIpAnswer.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_answer = answer;
        }
        ::PostMessage(m_window, LobbyMessage::kIpAnswer);  // refused once the window is gone
    }

private:
    const std::string m_url;
    const HWND m_window;
    // Guards m_answer, which the worker writes and the UI thread reads.
    std::mutex m_mutex;
    std::string m_answer;
};

namespace {

constexpr int kRoomOptionClose = 1000;
// The controls of the members' group, which OnInitDialog enables or disables together.
constexpr int kMemberControls[] = {CDlgRoomOption::kMemberGroup, CDlgRoomOption::kMembersOnly,
                                   CDlgRoomOption::kNoUnwelcome, CDlgRoomOption::kPasswordLabel,
                                   CDlgRoomOption::kPassword};
// The check boxes whose clicks WindowProc passes to OnLimitCheck. Each needs a row in kLimits as
// well, or the click would find no edit to switch.
constexpr int kLimitChecks[] = {CDlgRoomOption::kLimitDelay, CDlgRoomOption::kLimitMinCoin,
                                CDlgRoomOption::kLimitMaxCoin, CDlgRoomOption::kLimitMinScore,
                                CDlgRoomOption::kLimitMaxScore};

// A control's position and size in pixels of the dialog's client area, as MoveWindow takes them.
struct ControlPlace {
    int id, x, y, width, height;
};
// The template below gives its controls no positions, so a control added there needs a row here
// too. A limit's row of controls lines up by y: check 1047 at 63, its edit 150 at 58 and the text
// 1110 at 63.
constexpr ControlPlace kPlaces[] = {
    {1106, 29, 37, 228, 168},  {1045, 51, 63, 180, 15},      {1046, 51, 89, 180, 15},   {1107, 51, 119, 190, 15},
    {148, 51, 146, 180, 23},   {1108, 29, 224, 228, 114},    {1042, 51, 253, 170, 15},  {1043, 51, 282, 170, 15},
    {1044, 51, 311, 170, 15},  {1109, 278, 37, 323, 210},    {1047, 291, 63, 110, 15},  {1048, 291, 89, 110, 15},
    {1049, 291, 115, 110, 15}, {1051, 291, 141, 110, 15},    {1052, 291, 167, 110, 15}, {1053, 291, 193, 250, 15},
    {1050, 291, 219, 250, 15}, {150, 411, 58, 95, 23},       {151, 411, 84, 95, 23},    {152, 411, 110, 95, 23},
    {153, 411, 136, 95, 23},   {154, 411, 162, 95, 23},      {1110, 520, 63, 70, 15},   {1111, 520, 89, 70, 15},
    {1112, 520, 115, 70, 15},  {1113, 520, 141, 70, 15},     {1114, 520, 167, 70, 15},  {1105, 278, 278, 330, 15},
    {IDOK, 426, 312, 73, 23},  {IDCANCEL, 517, 312, 73, 23},
};

DialogTemplate RoomOptionTemplate()
{
    constexpr DWORD kShown = WS_VISIBLE;
    constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | kShown;
    constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kShown;
    DialogTemplate t;
    t.width = 620;
    t.height = 380;
    t.caption = "房间设置";
    t.controls = {
        {"Button", 1106, "会员特权", BS_GROUPBOX | kShown},
        {"Button", 1045, "只和会员用户游戏", kCheck},
        {"Button", 1046, "不和不受欢迎玩家游戏", kCheck},
        {"Static", 1107, "第一个坐下后，桌子密码：", kShown},
        {"Edit", 148, "", kEdit},
        {"Button", 1108, "邀请设置", BS_GROUPBOX | kShown},
        {"Button", 1042, "接受所有玩家的邀请", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kShown},
        {"Button", 1043, "不接受任何玩家的邀请", BS_AUTORADIOBUTTON | kShown},
        {"Button", 1044, "只接受关注玩家的邀请", BS_AUTORADIOBUTTON | kShown},
        {"Button", 1109, "坐桌设置", BS_GROUPBOX | kShown},
        {"Button", 1047, "不和网速大于", kCheck | WS_GROUP},
        {"Button", 1048, "不和欢乐豆小于", kCheck},
        {"Button", 1049, "不和欢乐豆大于", kCheck},
        {"Button", 1051, "不和积分小于", kCheck},
        {"Button", 1052, "不和积分大于", kCheck},
        {"Button", 1053, "不和 IP 地址相同玩家游戏", kCheck},
        {"Button", 1050, "我关注的人没有以上任何限制", kCheck},
        {"Edit", 150, "", kEdit},
        {"Edit", 151, "", kEdit},
        {"Edit", 152, "", kEdit},
        {"Edit", 153, "", kEdit},
        {"Edit", 154, "", kEdit},
        {"Static", 1110, "的玩家游戏", kShown},
        {"Static", 1111, "的玩家游戏", kShown},
        {"Static", 1112, "的玩家游戏", kShown},
        {"Static", 1113, "的玩家游戏", kShown},
        {"Static", 1114, "的玩家游戏", kShown},
        {"Static", 1105, "我的IP为：", kShown},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | kShown},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP | kShown},
    };
    return t;
}

// A limit's check box, its edit and the option fields it stands for.
struct LimitControls {
    int check;
    int edit;
    // Pointers to members let one loop handle all the limits: m_options.*limit.flag is limitDelay
    // for the first row and limitMinCoin for the second.
    uint8_t TableOption::*flag;
    int32_t TableOption::*value;
};
// The row number is also the index into m_limitEdits, so the order here decides which edit object
// is attached to which control.
constexpr LimitControls kLimits[] = {
    {CDlgRoomOption::kLimitDelay, 150, &TableOption::limitDelay, &TableOption::maxDelay},
    {CDlgRoomOption::kLimitMinCoin, 151, &TableOption::limitMinCoin, &TableOption::minCoin},
    {CDlgRoomOption::kLimitMaxCoin, 152, &TableOption::limitMaxCoin, &TableOption::maxCoin},
    {CDlgRoomOption::kLimitMinScore, 153, &TableOption::limitMinScore, &TableOption::minScore},
    {CDlgRoomOption::kLimitMaxScore, 154, &TableOption::limitMaxScore, &TableOption::maxScore},
};

}  // namespace

CDlgRoomOption::CDlgRoomOption(const TableOption& options, CWnd* parent) : CSkinDialog(IDD, parent), m_options(options)
{
    RegisterDialogTemplate(IDD, RoomOptionTemplate());
    m_canMaximize = false;
    m_maximized = false;
}

CDlgRoomOption::~CDlgRoomOption()
{
    // The worker goes before the window, so that it no longer uses the window handle when the
    // window is destroyed.
    m_ipLookup.reset();
    DestroyWindow();
}

BOOL CDlgRoomOption::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetTitle("房间设置");
    // Without its skin the dialog closes at once; no lookup has been started by then and no
    // control filled.
    if (!LoadSkin(1)) {
        ::MessageBox(m_hWnd, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", nullptr,
                     MB_ICONSTOP);
        Log(LOG_ERROR, "边框图片装载失败...");
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetFrameSize(620, 380);
    PlaceControls();
    // The waiting text can't overwrite the answer: the answer arrives through this thread's
    // message queue, which is read after OnInitDialog.
    SetDlgItemText(kMyIp, "正在获取您的IP数据...");
    StartIpLookup();
    m_closeBar.reset(CreateButtonBarWithButton(this, this, 0, 0, kRoomOptionClose,
                                               LoadBitmapFile((ResourceFolder() + "sys-dcls.bmp").c_str(), 0), true,
                                               false, true));
    // The edits are attached before FillControls sets their values, so the number edits are in
    // place from the first value on.
    for (size_t i = 0; i < std::size(kLimits); ++i)
        m_limitEdits[i].SubclassDlgItem(kLimits[i].edit, this);
    FillControls();
    // The members' controls still show the stored options to other players, but can't be changed
    // by them.
    const bool member = g_localPlayer.GetSelf().IsMember();
    for (int id : kMemberControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(member);
    return TRUE;
}

void CDlgRoomOption::PlaceControls()
{
    for (const ControlPlace& place : kPlaces)
        if (CWnd* control = GetDlgItem(place.id))
            control->MoveWindow(place.x, place.y, place.width, place.height);
}

void CDlgRoomOption::FillControls()
{
    CheckDlgButton(kMembersOnly, m_options.membersOnly ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kNoUnwelcome, m_options.noUnwelcome ? BST_CHECKED : BST_UNCHECKED);
    // The user can't type more than the option field takes; ReadControls applies the same limit
    // again when it copies.
    SendDlgItemMessage(kPassword, EM_LIMITTEXT, kPasswordLimit);
    // The stored password may use all 21 bytes without a terminator, hence the bounded length.
    SetDlgItemText(kPassword, std::string(m_options.password, strnlen(m_options.password, kPasswordLimit)).c_str());
    // The three radio buttons have consecutive ids, so mode 1 checks 1042 + 1 = 1043. A mode
    // outside 0 to 2 leaves all three unchecked.
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(kInviteAll + i, m_options.inviteMode == i ? BST_CHECKED : BST_UNCHECKED);
    // A limit's value is shown even while the limit is off, but its edit is then disabled. With
    // limitMinCoin 1 and minCoin 500, box 1048 is checked and edit 151 shows 500, ready for
    // typing.
    for (const LimitControls& limit : kLimits) {
        const bool on = m_options.*limit.flag != 0;
        CheckDlgButton(limit.check, on ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemInt(limit.edit, static_cast<UINT>(m_options.*limit.value), TRUE);
        if (CWnd* edit = GetDlgItem(limit.edit))
            edit->EnableWindow(on);
    }
    CheckDlgButton(kRefuseSameIp, m_options.refuseSameIp ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kFollowedExempt, m_options.followedExempt ? BST_CHECKED : BST_UNCHECKED);
}

// The reverse of FillControls; it needs the window and its controls, so it has to run before
// Close.
void CDlgRoomOption::ReadControls()
{
    const auto checked = [this](int id) -> uint8_t { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; };
    m_options.membersOnly = checked(kMembersOnly);
    m_options.noUnwelcome = checked(kNoUnwelcome);
    std::string password;
    GetDlgItemText(kPassword, password);
    // The whole field is cleared first: otherwise "xy" written over "abcdef" would leave "xycdef".
    std::memset(m_options.password, 0, sizeof m_options.password);
    std::memcpy(m_options.password, password.data(), std::min<size_t>(password.size(), kPasswordLimit));
    // With no radio button checked, inviteMode keeps its value.
    for (int i = 0; i < 3; ++i)
        if (checked(kInviteAll + i)) {
            m_options.inviteMode = i;
            break;
        }
    for (const LimitControls& limit : kLimits) {
        m_options.*limit.flag = checked(limit.check);
        // Disabled edits are read too, so a value survives while its limit is switched off. Text
        // that gives no number reads as 0, because the success flag is not asked for.
        m_options.*limit.value = static_cast<int32_t>(GetDlgItemInt(limit.edit, nullptr, TRUE));
    }
    m_options.refuseSameIp = checked(kRefuseSameIp);
    m_options.followedExempt = checked(kFollowedExempt);
}

void CDlgRoomOption::OnOK()
{
    // The controls are read before Close destroys them. The notice is posted, not sent, so the
    // parent handles it after this method has returned, when the new options are in m_options and
    // the window is gone.
    ReadControls();
    if (CWnd* parent = GetParent())
        parent->PostMessage(LobbyMessage::kRoomOptionChanged, 0, 0);
    Close(IDOK);
}

// ReadControls is not called, so m_options stays as it was handed over.
void CDlgRoomOption::OnCancel()
{
    Close(IDCANCEL);
}

// The window goes with each closing, so that the next opening makes it again: its controls
// filled from the options the room hands over then, and an address lookup of its own.
void CDlgRoomOption::Close(int result)
{
    EndDialog(result);
    DestroyWindow();
}

void CDlgRoomOption::OnButtonClick(int id)
{
    if (id == kRoomOptionClose)
        OnCancel();
}

// The boxes are automatic ones and have already changed when the click is reported, so the state
// read here is the new one.
void CDlgRoomOption::OnLimitCheck(int checkId)
{
    for (const LimitControls& limit : kLimits)
        if (limit.check == checkId)
            if (CWnd* edit = GetDlgItem(limit.edit))
                edit->EnableWindow(IsDlgButtonChecked(checkId) == BST_CHECKED);
}

void CDlgRoomOption::StartIpLookup()
{
    // The previous worker is stopped before the new one is made, so no two lookups of this dialog
    // run at once. The new one gets the handle of the present window.
    m_ipLookup.reset();
    m_ipLookup = std::make_unique<CRoomIpLookup>(CGlobalConfig::GetString("config.ipquery.page"), m_hWnd);
    m_ipLookup->Start();
}

void CDlgRoomOption::DrawContent(COffscreenDC* dc)
{
    dc->FillSolidRect(&m_contentRect, RGB(255, 255, 255));
}

LRESULT CDlgRoomOption::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LobbyMessage::kIpAnswer:
        // The text is fetched from the lookup object, as the message itself carries none.
        if (m_ipLookup)
            SetDlgItemText(kMyIp, ("我的IP：" + m_ipLookup->Answer()).c_str());
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    // The command goes on to the base class after the limit check, so that the other buttons keep
    // their normal handling.
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            for (int id : kLimitChecks)
                if (LOWORD(wParam) == id)
                    OnLimitCheck(id);
        break;
    default:
        break;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}
