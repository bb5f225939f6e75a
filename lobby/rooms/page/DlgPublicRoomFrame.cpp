// One room window of the room page: its windows, their layout, the title band and the buttons' requests.
#include "DlgPublicRoom.h"

#include <cmath>

#include "controls/ButtonBar.h"
#include "controls/MessageDlg.h"
#include "controls/PlayerListCtrlEx.h"
#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "lobby/clients/Parvio.h"
#include "lobby/dialogs/RoomDialogs.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/rooms/dialogs/DlgFindPlayer.h"
#include "lobby/rooms/dialogs/DlgRoomOption.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/ColorDialog.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Pen.h"
#include "lobby/core/LobbyMessages.h"

namespace {

constexpr COLORREF kTableViewColour = 0x88551C;
constexpr COLORREF kLineColour = RGB(136, 201, 254);
constexpr COLORREF kTitleColour = RGB(0, 0, 0);
constexpr DWORD kChatViewStyle = 0x50211844;  // visible child, vertical bar, read-only multi-line
constexpr int kSignalFrames = 5;
constexpr BYTE kModernFamily = 0x30;

// The id comes back through OnButtonClick when the button is pressed, the order is the button's
// slot, and the image is a path below the resource folder.
struct TitleButton {
    int id;
    int order;
    const char* image;
};
// The room's buttons in the title band, from the right; there is no order 3.
constexpr TitleButton kTitleButtons[] = {
    {CDlgPublicRoom::kQuitButton, 0, "Room\\btn_quitroom.bmp"},
    {CDlgPublicRoom::kFlowerButton, 1, "Room\\btn_flowerexchange.bmp"},
    {CDlgPublicRoom::kBlessButton, 2, "Room\\btn_bless.bmp"},
    {CDlgPublicRoom::kRoomOptionButton, 4, "Room\\btn_roomoption.bmp"},
    {CDlgPublicRoom::kOwnTableButton, 5, "Room\\btn_owntable.bmp"},
    {CDlgPublicRoom::kFindPlayerButton, 6, "Room\\btn_findplayer.bmp"},
    {CDlgPublicRoom::kFindSeatButton, 7, "Room\\btn_findseat.bmp"},
};

}  // namespace

// Makes no window yet. The template has to be registered under IDD before the dialog is created
// from it, and the title bitmap's height is needed by the first layout.
CDlgPublicRoom::CDlgPublicRoom() : CPanelDialog(IDD)
{
    DialogTemplate room;
    room.style = WS_CHILD | WS_CLIPCHILDREN;
    RegisterDialogTemplate(IDD, room);
    m_titleBitmap = LoadBitmapFile((ResourceFolder() + "room_a1.bmp").c_str());
    m_titleSize = GetBitmapSize(m_titleBitmap);
}

// The order matters: the service dialogs hold a reference to the room and go first, then the
// window, then the objects behind its child windows. The title bitmap goes last, because painting
// uses it as long as the window exists.
CDlgPublicRoom::~CDlgPublicRoom()
{
    m_dialogs.reset();
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_messageDlg;
    delete m_playerList;
    if (m_titleBitmap)
        ::DeleteObject(m_titleBitmap);
}

// Builds the child windows from the entry and the game server client, so both should be set before
// the dialog is created. The table view gets its entry before its window is made, and the bars
// come last.
BOOL CDlgPublicRoom::OnInitDialog()
{
    CPanelDialog::OnInitDialog();
    // Without an entry, or when its window cannot be created, the player list stays null; code
    // that uses m_playerList has to test it.
    if (m_entry) {
        SetWindowText(m_entry->info.name);
        m_playerList = new CPlayerListCtrlEx();
        if (!m_playerList->Create(CRect(0, 0, 0, 0), this, m_entry->info.gameid, kPlayerListId)) {
            delete m_playerList;
            m_playerList = nullptr;
        } else {
            m_playerList->SetSink(this);
        }
    }
    LoadPlayerOptions();
    CreateButtons();
    CreateSignal();
    CreateChatView();
    m_roomCtrl.SetMatchItem(m_entry.get());
    if (!m_roomCtrl.Create(this, CRect(0, 0, 0, 0), kTableViewColour, 0, 0, 0, nullptr, 1.0))
        Log(LOG_ERROR, "roomctrl创建失败");
    m_roomCtrl.SetServer(m_gameClient);
    m_roomCtrl.SetMenuSink(this);
    if (m_roomCtrl.GetSafeHwnd())
        m_roomCtrl.ShowWindow(SW_SHOW);
    if (m_playerList)
        m_playerList->ShowWindow(SW_SHOW);
    CreateBars();
    m_dialogs = std::make_unique<CRoomDialogs>(*this, this);
    m_messageDlg = new CMessageDlg(this);
    if (!m_messageDlg->Create(this)) {
        delete m_messageDlg;
        m_messageDlg = nullptr;
    }
    m_flash.Create(CDlgFlash::IDD, this);
    // A void pointer must first be cast back to the interface that was asked for and then
    // converted to its base. With several base classes, a direct cast to IUnknownEx could give the
    // wrong address.
    m_processManager.SetSink(static_cast<IUnknownEx*>(
        static_cast<IProcessManagerSink*>(QueryInterface(&IID_IProcessManagerSink, kProcessInterfaceVersion))));
    return TRUE;
}

void CDlgPublicRoom::CreateButtons()
{
    m_buttonBar.reset(CreateButtonBar(this, this, 305, 3, 6, false, true));
    if (!m_buttonBar)
        return;
    for (const TitleButton& button : kTitleButtons)
        m_buttonBar->AddButton(button.id, button.order, LoadBitmapFile((ResourceFolder() + button.image).c_str()),
                               true);
}

void CDlgPublicRoom::CreateSignal()
{
    LoadImageFile(&m_signalStrip, (ResourceFolder() + "i_roomsignal.png").c_str(), true);
    m_signal.Create(&m_signalStrip, kSignalFrames, "0", 0, 0, 0, 0, 0, this);
    // The ping needs the peer address, so it starts here just when the game server client already
    // has its connection.
    if (m_signal.GetSafeHwnd() && m_gameClient && m_gameClient->GetConnection())
        m_signal.StartPing(m_gameClient->GetConnection()->GetPeerAddressText());
}

void CDlgPublicRoom::CreateChatView()
{
    m_chatView.Create(this, kChatViewId, CRect(0, 0, 0, 0), kChatViewStyle);
    m_chatFont.CreatePointFont(1500, "宋体");
    m_titleFont.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, 0, DEFAULT_CHARSET, 0, 0, 0, kModernFamily, "宋体");
    LoadImageFile(&m_arrow, (ResourceFolder() + "Room\\arrow.png").c_str(), true);
    // The icons are optional: without the bitmap the chat view's image list pointer is left as it
    // was.
    if (HBITMAP icons = LoadBitmapFile((ResourceFolder() + "msg.bmp").c_str())) {
        m_messageImages.Create(42, 16, ILC_COLOR32 | ILC_MASK, 0, 2);
        // The image list copies the pixels and takes magenta as transparent, so the bitmap is
        // deleted right after. The list itself is a member because the chat view keeps a pointer
        // to it.
        ImageList_AddMasked(m_messageImages, icons, 0xFF00FF);
        m_chatView.m_pImageList = &m_messageImages;
        ::DeleteObject(icons);
    }
    m_chatView.SetSink(this);
    m_chatView.SetSel(0, 0);
    // The notice is drawn with m_chatFont, so it comes after the font and the view have been made.
    ShowRoomNotice();
}

// The props bar and the chat bar keep their own sizes; their places come with the room's layout.
void CDlgPublicRoom::CreateBars()
{
    if (m_propsBar.Create(CRoomPropsCtrl::IDD, this)) {
        m_propsBar.ShowWindow(SW_SHOW);
        // The stored rectangle gives OnSize the bar's width and height. If the bar cannot be
        // created, the rectangle stays empty and the layout gives its height to the list and the
        // chat view.
        m_propsBar.GetClientRect(&m_propsRect);
    }
    m_chatOption.SetCommandSink(this);
    if (!m_chatOption.Create(CChatOption::IDD, this))
        return;
    m_chatOption.SetChatSink(&m_chatSend);
    m_chatOption.GetClientRect(&m_optionRect);
    m_chatOption.ShowWindow(SW_SHOW);
}

// Messages that carry a record pass its address in wParam or lParam, and the handlers read it
// during the call. Cases that return a value end the message here; those that break also go to the
// base class.
LRESULT CDlgPublicRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        CPanelDialog::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_TIMER:
        // Other timer ids also end here and do not reach the base class.
        if (wParam == kStandUpTimer)
            OnStandUpTick();
        return 0;
    case WM_MEASUREITEM:
        // Windows asks the parent for the row height while the list is being created, before
        // m_playerList has a usable window, so the test goes by control id.
        if (wParam == kPlayerListId) {
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 21;
            return TRUE;
        }
        break;
    case LobbyMessage::kChatLine:
        return OnChatLine(reinterpret_cast<const ChatRecord*>(wParam));
    case LobbyMessage::kLinkLost:
        return OnLinkLost();
    case LobbyMessage::kChatBlocked:
        m_chatBlocked = wParam != 0;
        return 0;
    case WM_XPBUTTON_DOWN:
        return OnPropMessage(wParam, lParam);
    case LobbyMessage::kClientStartFailed:
        ::MessageBox(nullptr, "游戏客户端启动失败，平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。",
                     nullptr, MB_OK | MB_ICONSTOP);
        return 0;
    case LobbyMessage::kCharmRanking:
        return OnCharmRanking(reinterpret_cast<const CharmRanking*>(lParam));
    case WM_COMMAND:
        // lParam is 0 for a menu command and holds the window handle when a control sends the
        // message.
        if (lParam == 0)
            OnMenuCommand(LOWORD(wParam));
        break;
    case LobbyMessage::kFindPlayer:
        return OnFindPlayer(reinterpret_cast<const char*>(wParam));
    case LobbyMessage::kRoomOptionChanged:
        return OnRoomOptionChanged();
    default:
        break;
    }
    return CPanelDialog::WindowProc(message, wParam, lParam);
}

// Escape never closes a room.
BOOL CDlgPublicRoom::PreTranslateMessage(MSG* msg)
{
    // Taking the key here keeps the dialog's own handling from turning it into a cancel command.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return TRUE;
    return CPanelDialog::PreTranslateMessage(msg);
}

// The table view fills the left under the title band; the right column holds the player list,
// the props bar, the chat view and the chat bar, one under the other, with a line between.
void CDlgPublicRoom::OnSize(int width, int height)
{
    // At 1000 by 705, with a props bar 40 high and a chat bar 60 high, x is 726 and free is 605.
    // The list ends at trunc(277.3) = 277, the props bar runs from 278 to 318, the chat view from
    // 319 to 318 + 2 + 326 = 646, and the chat bar starts at 647. The pixel left out at each
    // bottom edge is where DrawPanel draws its line.
    const int left = 0, top = 0, right = width, bottom = height;
    m_tableRect = CRect(left, top + m_titleSize.cy, right - kRightColumnWidth, bottom);
    const int x = right - kRightColumnWidth - left + 1;
    const int props = m_propsRect.Height();
    const int option = m_optionRect.Height();
    const int free = bottom - top - props - option;
    m_listRect = CRect(x, top, right, top + static_cast<int>(std::trunc(free * 0.46 - 1.0)));
    // The old width and height are carried into the new rectangle, so repeated sizing moves the
    // bar without changing its size.
    m_propsRect = CRect(x, m_listRect.bottom + 1, x + m_propsRect.Width(), m_listRect.bottom + 1 + props);
    m_chatRect = CRect(x, m_propsRect.bottom + 1, x + kRightColumnWidth - 1,
                       m_propsRect.bottom + 2 + static_cast<int>(std::trunc(free * 0.54)));
    m_optionRect = CRect(x, m_chatRect.bottom + 1, x + m_optionRect.Width(), m_chatRect.bottom + 1 + option);

    // A size message can come before the child windows exist, hence the handle tests here and
    // below.
    if (m_playerList && m_playerList->GetSafeHwnd())
        m_playerList->MoveWindow(&m_listRect);
    if (m_chatView.GetSafeHwnd())
        m_chatView.MoveWindow(&m_chatRect);
    if (m_roomCtrl.GetSafeHwnd())
        m_roomCtrl.MoveWindow(&m_tableRect);
    if (m_buttonBar)
        m_buttonBar->Relayout();
    if (m_signal.GetSafeHwnd()) {
        CRect signal;
        m_signal.GetClientRect(&signal);
        // Puts the signal at the right end of the title band, against the right column.
        m_signal.MoveWindow(m_tableRect.Width() - signal.Width(), 4, signal.Width(), signal.Height());
    }
    if (m_propsBar.GetSafeHwnd())
        m_propsBar.MoveWindow(&m_propsRect);
    if (m_chatOption.GetSafeHwnd())
        m_chatOption.MoveWindow(&m_optionRect);
}

void CDlgPublicRoom::DrawPanel(CDC* canvas)
{
    const CRect& area = m_clientRect;
    canvas->FillSolidRect(&area, RGB(255, 255, 255));
    const int column = m_tableRect.Width();
    // The title band covers the table view's column and stops at the right one, where the player
    // list starts at the top.
    if (m_titleBitmap)
        TileBitmap(canvas, 0, 0, column, 0, m_titleBitmap, false);
    CPen pen(PS_SOLID, 1, kLineColour);
    CPen* old = canvas->SelectObject(&pen);
    canvas->MoveTo(column, 0);
    canvas->LineTo(column, area.bottom);
    for (int y : {m_listRect.bottom, m_chatRect.bottom, m_propsRect.bottom}) {
        canvas->MoveTo(column + 1, y);
        // LineTo leaves out its end point, so the line is drawn to one past the right edge.
        canvas->LineTo(area.right + 1, y);
    }
    // The old pen goes back before the local one is destroyed, since GDI does not delete a pen
    // that is still selected.
    canvas->SelectObject(old);
    PaintTitle(canvas);
}

void CDlgPublicRoom::PaintTitle(CDC* dc)
{
    if (!m_entry)
        return;
    if (!m_arrow.IsNull())
        m_arrow.AlphaBlend(dc, 4, (m_titleSize.cy - m_arrow.GetHeight()) / 2);
    // The extent depends on the selected font, so the title font is selected for measuring; the
    // drawing call below is given the font itself.
    CFont* old = dc->SelectObject(&m_titleFont);
    const CSize text = dc->GetTextExtent(m_entry->info.name);
    dc->SelectObject(old);
    DrawTextTransparent(dc, CRect(15, 6, 15 + text.cx, 6 + text.cy), 0, m_entry->info.name, kTitleColour, &m_titleFont);
}

// The chat bar's option buttons act here; the title band's buttons go to OnRoomButton.
void CDlgPublicRoom::OnButtonClick(int id)
{
    switch (id) {
    case CChatOption::kColourButton: {
        CColorDialog dialog(m_chatOption.GetInput().GetTextColor(), 0, this);
        // The colour dialog runs its own message loop, in which the chat bar may be closed, so the
        // input's window is tested afterwards. Cancel keeps the old colour.
        if (dialog.DoModal() == IDOK && m_chatOption.GetInput().GetSafeHwnd())
            m_chatOption.GetInput().SetTextColor(dialog.GetColor());
        break;
    }
    case CChatOption::kClearButton:
        m_chatView.SetWindowText("");
        break;
    case CChatOption::kBigSpeakerButton:
        // The second argument is the loudspeaker kind: 2 for the big one, 1 for the small one.
        ShowSpeakerDialog(id, 2);
        break;
    case CChatOption::kSmallSpeakerButton:
        ShowSpeakerDialog(id, 1);
        break;
    default:
        OnRoomButton(id);
        break;
    }
}

LRESULT CDlgPublicRoom::OnPropMessage(WPARAM wParam, LPARAM lParam)
{
    // Packs the press with the game id, 0 without an entry, and the match id. The array is on the
    // stack, so it has to be sent and not posted, and the main window must copy what it keeps.
    const int32_t request[4] = {static_cast<int32_t>(wParam), static_cast<int32_t>(lParam),
                                m_entry ? m_entry->info.gameid : 0, GetMatchId()};
    if (CWnd* main = GetTopLevelParent())
        main->SendMessage(WM_XPBUTTON_DOWN, reinterpret_cast<WPARAM>(request), 0);
    return 0;
}
