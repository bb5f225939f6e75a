// The flower exchange of a room: the signed-in player's flowers traded at the rates the game server announced.
#include "DlgFlower.h"

#include <cstdio>
#include <cstdlib>

#include "controls/ResourceFolder.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/Parvio.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Button.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"

namespace {

// Shows the player's flower and bean balances beside up to three exchange offers, and turns a
// typed flower count into one exchange request. OnInitDialog parses the offers into m_options and
// then fills the boxes; option i belongs to row i, whose control ids are the first ids plus i.
// Typing runs OnCountChanged for the preview, and the exchange button runs OnExchange, which
// checks the count and asks for confirmation. The checked values wait in m_pendingFlowers and
// m_pendingKind until OnMessageResult sends them. OnResult then reports the answer and refreshes
// the balances from g_localPlayer.
constexpr int kFlowerRows = 3;

// Places in client coordinates: the pictures are drawn at fixed client points beside them.
DialogTemplate FlowerTemplate()
{
    using C = CDlgFlower;
    constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
    DialogTemplate t{.width = 580,
                     .height = 200,
                     .caption = "魅力兑换",
                     .controls = {
                         {"Static", 1110, "当前鲜花数：", kLabel, 52, 58, 84, 18},
                         {"Static", C::kFlowers, "0", kLabel, 136, 58, 76, 18},
                         {"Static", 1111, "账户欢乐豆：", kLabel, 52, 91, 84, 18},
                         {"Static", C::kBeans, "0", kLabel, 136, 91, 76, 18},
                     }};
    // The row controls start without WS_VISIBLE, and LoadExchangeOptions shows only the rows that
    // have an offer. The boxes lie at y 40, 76 and 112.
    for (int i = 0; i < kFlowerRows; ++i) {
        const int y = 40 + 36 * i;
        // WS_GROUP on the first radio alone puts the three in one group, so checking one clears
        // the others.
        t.controls.push_back({"Button", C::kFirstRadio + i, "将",
                              BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0), 272, y + 2, 36, 20});
        t.controls.push_back(
            {"Edit", C::kFirstCount + i, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 308, y, 60, 23});
        t.controls.push_back({"Static", C::kFirstAmount + i, "", SS_LEFT, 374, y + 4, 196, 18});
        t.controls.push_back({"Static", C::kFirstRate + i, "", SS_LEFT, 20, 118 + 20 * i, 240, 18});
    }
    t.controls.push_back({"Button", IDOK, "兑换", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 380, 158, 80, 26});
    t.controls.push_back({"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 474, 158, 80, 26});
    return t;
}

int32_t FlowerNumber(const std::string& text)
{
    return StrToLong32(text.c_str());
}

// Text is cut at 255 bytes and stays terminated. The arguments reach snprintf unconverted, so
// callers widen them to fit the format: long for %ld, long long for %lld.
template <typename... Values> std::string FlowerText(const char* format, Values... values)
{
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

std::vector<FlowerExchangeOption> ParseExchangeOptions(const std::string& text)
{
    std::vector<FlowerExchangeOption> options;
    std::vector<std::string> entries;
    SplitString(text, ',', &entries);
    for (const std::string& entry : entries) {
        std::vector<std::string> fields;
        SplitString(entry, ':', &fields);
        // A skipped entry takes up no row: "A:1:10:1,B:2,C:3:5:2" gives A in row 0 and C in row 1.
        if (fields.size() != 4)
            continue;
        options.push_back({fields[0], FlowerNumber(fields[1]), FlowerNumber(fields[2]), FlowerNumber(fields[3])});
        // Keeps each option index within the dialog's rows, which the control ids and m_counts
        // rely on.
        if (options.size() == kFlowerRows)
            break;
    }
    return options;
}

int64_t AmountFor(const FlowerExchangeOption& option, int32_t n)
{
    // A rate of 0 flowers would divide by zero, so it counts as 1. The product is taken in 64 bits
    // because two 32-bit factors can exceed 32, and the division drops the fraction: at 10 flowers
    // for 1, 25 flowers buy 25 * 1 / 10 = 2.
    const int64_t perUnit = option.flowersPerUnit == 0 ? 1 : option.flowersPerUnit;
    return int64_t{option.amountPerUnit} * n / perUnit;
}

int32_t FlowersUsed(const FlowerExchangeOption& option, int32_t n, int32_t flowers)
{
    const int64_t perUnit = option.flowersPerUnit == 0 ? 1 : option.flowersPerUnit;
    // Turning away an amount of 0 or less also guards the division by it below.
    if (n <= 0 || n > flowers || perUnit < 0 || option.amountPerUnit <= 0)
        return 0;
    // Works back from the whole amount received to the flowers it costs. At 10 flowers for 1, a
    // typed 25 buys 2, so 10 * 2 / 1 = 20 flowers are used and 5 stay; a typed 9 buys nothing and
    // gives 0.
    const int64_t used = perUnit * (int64_t{n} * option.amountPerUnit / perUnit) / option.amountPerUnit;
    return used <= flowers ? static_cast<int32_t>(used) : 0;
}

CDlgFlower::CDlgFlower(CParvio* client, CWnd* parent) : CServiceDialog(IDD, parent, FlowerTemplate()), m_client(client)
{}

CDlgFlower::~CDlgFlower()
{
    // The window goes while this object is still whole, so the virtual calls this causes still
    // reach the overrides here, OnDestroy among them.
    DestroyWindow();
}

BOOL CDlgFlower::OnInitDialog()
{
    SetTitle(g_localPlayer.GetExchangeText().empty() ? "魅力兑换 - 暂不提供兑换功能" : "魅力兑换");
    CSkinDialog::OnInitDialog();
    if (!OpenFrame(1, 580, 200))
        return FALSE;
    const std::string folder = ResourceFolder();
    LoadImageFile(&m_exchangePicture, (folder + "Room/exchange.png").c_str(), true);
    LoadImageFile(&m_beansPicture, (folder + "coin3.png").c_str(), true);
    LoadImageFile(&m_charmPicture, (folder + "charm.png").c_str(), true);
    for (int row = 0; row < kFlowerRows; ++row)
        m_counts[row].SubclassDlgItem(kFirstCount + row, this);
    // The options must be in place before ShowBalances: setting the text of a count box raises
    // EN_CHANGE, and OnCountChanged then works out the amounts from m_options.
    LoadExchangeOptions();
    ShowBalances();
    CheckDlgButton(kFirstRadio, BST_CHECKED);
    m_messageDlg = std::make_unique<CMessageDlg>(this);
    m_messageDlg->Create(this);
    return TRUE;
}

void CDlgFlower::LoadExchangeOptions()
{
    // The exchange button stays disabled unless at least one offer was parsed, so a text with only
    // malformed entries leaves it off too.
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    m_options = ParseExchangeOptions(g_localPlayer.GetExchangeText());
    for (size_t i = 0; i < m_options.size(); ++i) {
        const FlowerExchangeOption& option = m_options[i];
        const int row = static_cast<int>(i);
        SetDlgItemText(kFirstRate + row,
                       FlowerText("兑换比例：%ld 鲜花 = %ld %s", long{option.flowersPerUnit},
                                  long{option.amountPerUnit}, option.name.c_str())
                           .c_str());
        SetDlgItemText(kFirstAmount + row, FlowerText("鲜花兑换为0%s", option.name.c_str()).c_str());
        for (int id : {kFirstRate, kFirstRadio, kFirstCount, kFirstAmount})
            GetDlgItem(id + row)->ShowWindow(SW_SHOW);
    }
    if (!m_options.empty())
        GetDlgItem(IDOK)->EnableWindow(TRUE);
}

// The first row's box holds all the flowers, the others 0.
void CDlgFlower::ShowBalances()
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    const std::string flowers = std::to_string(self.value.flowers);
    SetDlgItemText(kFirstCount, flowers.c_str());
    SetDlgItemText(kFirstCount + 1, "0");
    SetDlgItemText(kFirstCount + 2, "0");
    SetDlgItemText(kFlowers, flowers.c_str());
    SetDlgItemText(kBeans, std::to_string(self.value.coin3).c_str());
}

LRESULT CDlgFlower::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SHOWWINDOW: {
        const LRESULT result = CSkinDialog::WindowProc(message, wParam, lParam);
        // WM_SHOWWINDOW comes on hiding as well as showing, and both reset the count boxes to the
        // current balance. Without a close bar the refresh is skipped; OnDestroy sets that pointer
        // to null.
        if (m_closeBar)
            ShowBalances();
        return result;
    }
    case WM_CTLCOLORSTATIC:
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        // White matches the ground DrawContent paints. A stock brush is not owned here and needs
        // no deleting.
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (HIWORD(wParam) == EN_CHANGE && id >= kFirstCount && id < kFirstCount + kFlowerRows) {
            OnCountChanged();
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && id == IDOK) {
            OnExchange();
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && id == IDCANCEL) {
            ShowWindow(SW_HIDE);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

int32_t CDlgFlower::Count(int row) const
{
    std::string text;
    GetDlgItemText(kFirstCount + row, text);
    return FlowerNumber(text);
}

void CDlgFlower::OnCountChanged()
{
    // Recomputes each offered row, whichever box changed. The preview does not look at the
    // balance; OnExchange does that through FlowersUsed.
    for (size_t i = 0; i < m_options.size(); ++i) {
        const int row = static_cast<int>(i);
        SetDlgItemText(kFirstAmount + row,
                       FlowerText("鲜花兑换为%lld%s", static_cast<long long>(AmountFor(m_options[i], Count(row))),
                                  m_options[i].name.c_str())
                           .c_str());
    }
}

void CDlgFlower::OnExchange()
{
    int row = 0;
    while (row < kFlowerRows && !IsDlgButtonChecked(kFirstRadio + row))
        ++row;
    // With no radio checked, or one whose row has no offer, nothing happens.
    if (row == kFlowerRows || row >= static_cast<int>(m_options.size()))
        return;
    const FlowerExchangeOption& option = m_options[row];
    const int32_t n = Count(row);
    const int32_t used = FlowersUsed(option, n, g_localPlayer.GetSelf().value.flowers);
    if (used == 0) {
        m_messageDlg->ShowMessage("请输入正确的数量", 0x10, nullptr, 0, 0, 1);
        return;
    }
    // OnMessageResult gets only a result and a user value, so the flowers and kind are kept here
    // for it. With 30 held and 10 flowers for 1, a typed 25 keeps 20 and the box asks about 20
    // flowers for 2.
    m_pendingFlowers = used;
    m_pendingKind = option.kind;
    m_messageDlg->ShowMessage(FlowerText("您决定将 %ld 鲜花 兑换为 %lld %s 吗？", long{used},
                                         static_cast<long long>(AmountFor(option, n)), option.name.c_str())
                                  .c_str(),
                              0x21, this, kConfirmExchange, 0, 1);
}

void CDlgFlower::OnMessageResult(int result, int userValue)
{
    // Boxes shown with a null sink and user value 0 need no answer; only result 1 of the
    // confirmation sends.
    if (result != 1 || userValue != kConfirmExchange || !m_client)
        return;
    const RoomPlayer self = g_localPlayer.GetSelf();
    m_client->SendFlowerExchange(self.areaid, self.numberid, m_pendingKind, m_pendingFlowers);
}

void CDlgFlower::OnResult(int32_t code)
{
    if (code != 0) {
        m_messageDlg->ShowMessage(
            FlowerText("赠送出现异常，错误代码 = %ld，更多的信息，请与客服联系", long{code}).c_str(), 0x10, nullptr, 0,
            0, 1);
        return;
    }
    // The figures shown are those g_localPlayer holds now, so a changed balance must be stored
    // there before this call.
    const RoomPlayer self = g_localPlayer.GetSelf();
    SetDlgItemText(kFlowers, std::to_string(self.value.flowers).c_str());
    SetDlgItemText(kFirstCount, std::to_string(self.value.flowers).c_str());
    SetDlgItemText(kBeans, std::to_string(self.value.coin3).c_str());
    m_messageDlg->ShowMessage("兑换成功", 0x40, nullptr, 0, 0, 1);
}

void CDlgFlower::DrawContent(COffscreenDC* dc)
{
    // The fill comes first because the pictures are alpha blended onto whatever is already there.
    dc->FillSolidRect(&m_contentRect, RGB(255, 255, 255));
    m_charmPicture.AlphaBlend(dc, 20, 53);
    m_beansPicture.AlphaBlend(dc, 20, 86);
    m_exchangePicture.AlphaBlend(dc, 218, 44);
}

void CDlgFlower::OnDestroy()
{
    CSkinDialog::OnDestroy();
    m_exchangePicture.Destroy();
    m_beansPicture.Destroy();
    m_charmPicture.Destroy();
    delete m_closeBar;
    m_closeBar = nullptr;
}
