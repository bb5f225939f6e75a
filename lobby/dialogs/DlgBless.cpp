// The blessing dialog of a room: a wish to one player or a couple, sent as the room's chat message 18003.
#include "DlgBless.h"

#include "BlessingWishes.h"
#include "ServiceRecords.h"
#include "common/protocol/ResultCode.h"
#include "platform/draw/DrawingHelpers.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/Parvio.h"
#include "platform/win/Button.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"
#include "common/protocol/ChatRecord.h"

namespace {

// Lets a player in a room pick or type a wish and send it to one or two names for beans.
// OnInitDialog builds the frame, the tree of ready wishes and the message box; choosing a wish in
// the tree copies it into the edit. OnSend checks names, text, seat and beans in that order and
// sends one chat record, leaving the dialog open. OnResult then clears and hides it on success, or
// shows the reason and keeps the input.
constexpr int32_t kWishPrice = 800000;
// The whole price of a headline wish, not the surcharge: 800000 plus the 1200000 named on the
// check box.
constexpr int32_t kHeadlineWishPrice = 2000000;
constexpr size_t kNameLimit = 16;  // an addressee holds fewer bytes
// Counts the two names alone: 10 and 7 bytes pass, 9 and 9 do not. The joining "和" comes on top
// and must also fit the nickname field.
constexpr size_t kNamesLimit = 18;  // two addressees together
constexpr size_t kWishLimit = 200;

DialogTemplate BlessTemplate()
{
    using C = CDlgBless;
    constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
    constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
    constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;
    // WS_GROUP on the first radio button makes it and the second one group, so that a click on
    // either unchecks the other.
    return {.width = 530,
            .height = 580,
            .caption = "祝福",
            .controls = {
                {"Static", C::kPrice, "价格：800000欢乐豆/条", kLabel, 24, 14, 200, 18},
                {"Button", C::kHeadline, "成为房间头条，另加1200000/条", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 240,
                 12, 260, 20},
                {"Button", C::kNamesGroup, "请填写对方称呼", kGroup, 14, 42, 492, 92},
                {"Button", C::kOne, "一位：", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 28, 64, 60, 20},
                {"Edit", C::kOneName, "", kEdit, 92, 62, 170, 23},
                {"Button", C::kTwo, "两位：", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_VISIBLE, 28, 100, 60, 20},
                {"Static", C::kFirstLabel, "玩家1：", kLabel, 92, 103, 50, 18},
                {"Edit", C::kFirstName, "", kEdit, 142, 98, 140, 23},
                {"Static", C::kSecondLabel, "玩家2：", kLabel, 298, 103, 50, 18},
                {"Edit", C::kSecondName, "", kEdit, 348, 98, 146, 23},
                {"Button", C::kWishGroup, "祝福内容选择", kGroup, 14, 142, 492, 222},
                {"Static", C::kWishLabel, "祝福：", kLabel, 18, 378, 50, 18},
                {"Edit", C::kWish, "", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE,
                 68, 374, 438, 96},
                {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 150, 484, 90, 28},
                {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 290, 484, 90, 28},
            }};
}

// The tree's place inside the wish group, from the content's top left.
constexpr RECT kTreePlace{26, 164, 494, 354};

}  // namespace

CDlgBless::CDlgBless(CParvio* client, CWnd* parent) : CServiceDialog(IDD, parent, BlessTemplate()), m_client(client) {}

CDlgBless::~CDlgBless()
{
    // Done here, while this class's members and its WindowProc still exist; messages sent during
    // the destruction can reach both.
    DestroyWindow();
}

BOOL CDlgBless::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetTitle("祝福");
    // A fresh dialog has neither radio button set; this makes the single name the starting choice,
    // which OnSend reads.
    CheckDlgButton(kOne, BST_CHECKED);
    if (!OpenFrame(0, 530, 580))
        return FALSE;
    MoveIntoContent({kPrice, kHeadline, kNamesGroup, kOne, kOneName, kTwo, kFirstLabel, kFirstName, kSecondLabel,
                     kSecondName, kWishGroup, kWishLabel, kWish, IDOK, IDCANCEL});
    CRect place(kTreePlace);
    // The constant counts from the content's corner: with content at (4, 30), the tree's top left
    // moves from (26, 164) to (30, 194).
    place.OffsetRect(GetContentRect().left, GetContentRect().top);
    // The tree is not in the template, so it is created here under the id that WM_NOTIFY tests. It
    // is filled only if the creation worked.
    if (m_tree.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                          TVS_SHOWSELALWAYS,
                      place, this, kTree)) {
        m_tree.InsertColumn(0, nullptr, 0, -1);
        m_tree.SendMessage(TVM_SETEXTENDEDSTYLE, static_cast<WPARAM>(-1), TLS_EX_FULLROWHIGHLIGHT);
        m_tree.SendMessage(TVM_SETTEXTCOLOR, 0, RGB(250, 84, 23));
        FillTree();
    }
    m_messageDlg = std::make_unique<CMessageDlg>(this);
    m_messageDlg->Create(this);
    return TRUE;
}

// A text of exactly eight bytes opens a group; every other text is a wish of the last group.
void CDlgBless::FillTree()
{
    // Wishes standing before the first title would land at the top level.
    HTREEITEM group = TVI_ROOT;
    for (size_t i = 0; i < kBlessingWishCount; ++i) {
        const char* text = kBlessingWishes[i];
        // The table has no other mark for a title, so a wish must not be exactly eight bytes long,
        // or it would open a group.
        const bool title = std::strlen(text) == 8;
        TVINSERTSTRUCTA insert{};
        insert.hParent = title ? TVI_ROOT : group;
        // Appending keeps the table's order, within groups as well as among them.
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        // The structure wants a writable pointer, but an insertion only reads the text.
        insert.item.pszText = const_cast<char*>(text);
        const auto item = static_cast<HTREEITEM>(
            m_tree.SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
        if (title)
            group = item;
    }
}

LRESULT CDlgBless::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORSTATIC:
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        // The returned brush paints the background behind labels to match the white content. It is
        // a stock object and need not be deleted.
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kTree && header->code == TVN_SELCHANGEDA) {
            OnSelectionChanged(reinterpret_cast<const NMTREEVIEWA*>(lParam)->itemNew.hItem);
            return 0;
        }
        break;
    }
    case WM_COMMAND:
        // OK does not close the dialog: hiding waits for a successful answer in OnResult.
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDOK) {
            OnSend();
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDCANCEL) {
            // Cancel only hides the window, so what was typed is still there when it is shown
            // again.
            ShowWindow(SW_HIDE);
            return 0;
        }
        break;
    default:
        break;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

void CDlgBless::DrawContent(COffscreenDC* dc)
{
    dc->FillSolidRect(&m_contentRect, RGB(255, 255, 255));
}

void CDlgBless::OnMessageResult(int, int userValue)
{
    // userValue is the control id Refuse handed over. 0 stands for no control, and 1 and 2 are the
    // ids of OK and Cancel, so none of them takes the focus.
    if (userValue != 0 && userValue != 1 && userValue != 2)
        if (CWnd* control = GetDlgItem(userValue))
            control->SetFocus();
}

// A wish (an item under a group) replaces the text; a group title leaves it.
void CDlgBless::OnSelectionChanged(HTREEITEM item)
{
    // A title sits at the root and has no parent, which ends the method here; so does a null item,
    // when nothing is selected.
    if (!item || !m_tree.SendMessage(TVM_GETNEXTITEM, TVGN_PARENT, item))
        return;
    char text[256] = {};
    TVITEMA record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    // The tree writes at most this many characters, terminator included, so a longer wish is cut.
    record.cchTextMax = sizeof text;
    if (m_tree.SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record)))
        SetDlgItemText(kWish, text);
}

std::string CDlgBless::Text(int id) const
{
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

void CDlgBless::Refuse(const char* text, int focus)
{
    // The dialog is named as receiver only when there is a control to focus afterwards;
    // OnMessageResult then gets its id.
    m_messageDlg->ShowMessage(text, 0x10, focus ? this : nullptr, focus, 0, 1);
}

void CDlgBless::OnSend()
{
    std::string addressee;
    if (IsDlgButtonChecked(kOne)) {
        addressee = Text(kOneName);
        if (addressee.empty())
            return Refuse("发送祝福的的对象称呼不能为空，请重新输入", kOneName);
        // The limit itself is refused: 15 bytes pass, 16 do not.
        if (addressee.size() >= kNameLimit)
            return Refuse("发送祝福的的对象称呼不正确（请小于16个字符），请重新输入", kOneName);
    } else {
        const std::string first = Text(kFirstName);
        const std::string second = Text(kSecondName);
        // One of the two names may stay empty; only both empty is refused.
        if (first.empty() && second.empty())
            return Refuse("发送祝福的的对象称呼不正确，请至少输入一个有效的称呼", kFirstName);
        if (first.size() >= kNameLimit)
            return Refuse("发送祝福的对象称呼不正确（请小于16个字符），请重新输入", kFirstName);
        if (second.size() >= kNameLimit)
            return Refuse("发送祝福的对象称呼不正确（请小于16个字符），请重新输入", kSecondName);
        if (first.size() + second.size() >= kNamesLimit)
            return Refuse("发送祝福的对象称呼长度总和不正确（请小于18个字符），请重新输入", kSecondName);
        // "A" and "B" become "A和B"; with one box empty the other name stands alone, without the
        // joining word.
        addressee = first.empty() ? second : second.empty() ? first : first + "和" + second;
    }
    const std::string wish = Text(kWish);
    if (wish.empty())
        return Refuse("写点祝福内容吧", kWish);
    if (wish.size() >= kWishLimit)
        return Refuse("祝福内容过长（请小于200个字符），请重新输入", kWish);
    const RoomPlayer self = g_localPlayer.GetSelf();
    // Both values are -1 only for a player who is not at a table; either one set is enough to
    // refuse.
    if (self.game.tableid != -1 || self.game.seat != -1)
        return Refuse("在座位上不能发送祝福，请站起后再发送", 0);
    const bool headline = IsDlgButtonChecked(kHeadline) != 0;
    // With 1000000 beans a plain wish passes and a headline wish is refused.
    if (self.value.coin3 < (headline ? kHeadlineWishPrice : kWishPrice))
        return Refuse("您的欢乐豆不够发送祝福，请充值后再尝试发送", 0);
    if (!m_client)
        return;
    ChatRecord record;
    // Clears the whole record first, so the fields not set below go out as zeros.
    std::memset(&record, 0, sizeof record);
    record.matchid = m_client->GetMatchId();
    record.channel = ChatChannel::Wish;
    CopyField(record.context, wish, 400);
    CopyField(record.nickname, addressee, 20);
    record.rfield = headline ? 1 : 0;
    m_client->SendProtocol<GameMsgId::Chat>(record);
}

void CDlgBless::OnResult(int32_t code)
{
    if (code == 0) {
        // Setting a button from code does not uncheck its neighbour, so both radio buttons are
        // set. The headline box is cleared too, so the next wish starts at the lower price.
        CheckDlgButton(kOne, BST_CHECKED);
        CheckDlgButton(kTwo, BST_UNCHECKED);
        CheckDlgButton(kHeadline, BST_UNCHECKED);
        for (int id : {kFirstName, kSecondName, kOneName, kWish})
            SetDlgItemText(id, "");
        ShowWindow(SW_HIDE);
        return;
    }
    // The same texts as in OnSend: the player may have sat down or spent beans between that check
    // and the answer.
    if (code == ResultCode::Seated)
        return Refuse("在座位上不能发送祝福，请站起后再发送", 0);
    if (code == ResultCode::NotEnoughCoins)
        return Refuse("您的欢乐豆不够发送祝福，请充值后再尝试发送", 0);
    char text[160];
    std::snprintf(text, sizeof text, "系统繁忙，不能为您发送祝福，错误代码：%ld，请稍后再发或者联系客服",
                  static_cast<long>(code));
    Refuse(text, 0);
}
