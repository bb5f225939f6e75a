// The room's chat bar: the one-line chat input, its send button and the chat option buttons.
#include "ChatOption.h"

#include <cstdio>
#include <cstring>

#include "common/protocol/ChatRecord.h"
#include "controls/ButtonClickSink.h"
#include "controls/MessageDlg.h"
#include "controls/ResourceFolder.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/util/TextConv.h"
#include "lobby/core/SpeakerSink.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/ClientDC.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Lays out and runs the room's chat bar as a child dialog: it builds the controls, paints them
// over a picture, and turns typed text into chat records for a sink. Button clicks come in through
// WindowProc, which passes them to OnCommand; sending and block switching are handled here, the
// other buttons go to the command sink. Enter takes the same path into Send as the send button. A
// lock flag, set by a successful send and cleared by a timer, limits how often messages go out.
// The sinks may be null, and the bar then drops the click or keeps the text.
struct ButtonPlace {
    int id;
    const char* image;
    int x, y, width, height;
};
// The upper row is packed left to right, each x being the previous x plus width: 0 + 51 = 51, 51 +
// 51 = 102, 102 + 36 = 138, 138 + 36 = 174. The last two share x 174 because only one of them is
// visible at a time.
constexpr ButtonPlace kButtons[] = {
    {CChatOption::kSendButton, "ChatOption\\btn_enter.png", 235, 30, 32, 19},
    {CChatOption::kColourButton, "ChatOption\\btn_clr.png", 0, 2, 51, 20},
    {CChatOption::kClearButton, "ChatOption\\btn_clear.png", 51, 2, 51, 20},
    {CChatOption::kBigSpeakerButton, "ChatOption\\btn_bs.png", 102, 2, 36, 20},
    {CChatOption::kSmallSpeakerButton, "ChatOption\\btn_ss.png", 138, 2, 36, 20},
    {CChatOption::kBlockButton, "ChatOption\\btn_shield.png", 174, 2, 51, 20},
    {CChatOption::kUnblockButton, "ChatOption\\btn_notshield.png", 174, 2, 75, 20},
};

// The size of the bar before its picture gives it one.
constexpr int kDefaultWidth = 275, kDefaultHeight = 52;

// The index of a button's slot.
size_t Slot(int id)
{
    // The send button takes slot 0 and the others count up from kColourButton at slot 1, so an id
    // added after it needs a matching slot in m_buttons.
    return id == CChatOption::kSendButton ? 0 : static_cast<size_t>(id - CChatOption::kColourButton + 1);
}

}  // namespace

CChatOption::CChatOption() : CDialog(IDD, nullptr), m_offscreen(std::make_unique<COffscreenDC>())
{
    // The template is built in code and registered under IDD here, so that it exists before the
    // window is created.
    DialogTemplate bar;
    bar.width = kDefaultWidth;
    bar.height = kDefaultHeight;
    bar.style = WS_CHILD;
    bar.controls.push_back({"Edit", kInputId, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 6, 30, 225, 17});
    RegisterDialogTemplate(IDD, bar);
}

CChatOption::~CChatOption()
{
    // The window must go while this class's members still exist, because destroying it sends
    // messages that reach WindowProc.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CChatOption::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // Resizing to the picture raises WM_SIZE, which makes the offscreen image match; without the
    // picture the bar keeps its template size.
    if (LoadImageFile(&m_bkImage, (ResourceFolder() + "ChatOption\\bkgnd.png").c_str(), true))
        SetWindowPos(nullptr, 0, 0, m_bkImage.GetWidth(), m_bkImage.GetHeight(), SWP_NOMOVE | SWP_NOZORDER);
    CreateButtons();
    m_input.SubclassDlgItem(kInputId, this);
    m_input.MoveWindow(6, 30, 225, 17);
    // This limits what the user types, not text set by code, so Send cuts to the same length
    // again.
    m_input.SendMessage(EM_LIMITTEXT, kInputBytes);
    m_messageBox = std::make_unique<CMessageDlg>(this);
    // A box that fails to create is dropped, and Send then refuses text without a message.
    if (!m_messageBox->Create(this))
        m_messageBox.reset();
    return result;
}

void CChatOption::CreateButtons()
{
    for (const ButtonPlace& place : kButtons) {
        CXpButtonEx& button = GetButton(place.id);
        button.Create(this, place.id);
        button.SetImage((ResourceFolder() + place.image).c_str());
        button.MoveWindow(place.x, place.y, place.width, place.height);
        button.ShowWindow(place.id == kUnblockButton ? SW_HIDE : SW_SHOW);
    }
}

CXpButtonEx& CChatOption::GetButton(int id)
{
    return m_buttons[Slot(id)];
}

BOOL CChatOption::PreTranslateMessage(MSG* msg)
{
    // Enter is taken before the dialog's own key handling sees it.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        Send();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CChatOption::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // The range test relies on kSendButton being the lowest button id and kUnblockButton the
        // highest.
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= kSendButton && LOWORD(wParam) <= kUnblockButton) {
            OnCommand(LOWORD(wParam));
            return 0;
        }
        // Swallowed because the default handling of OK and Cancel would end the dialog and hide
        // the bar.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            return 0;
        break;
    case WM_TIMER:
        if (wParam == kSendLockTimer) {
            m_sendLocked = false;
            // A window timer repeats until killed, and one tick is enough to lift the lock.
            KillTimer(kSendLockTimer);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        // The picture goes to the offscreen image, not the screen; WM_PAINT then copies it over in
        // one step. Returning 1 tells Windows that the background is done, which avoids flicker.
        if (!m_bkImage.IsNull() && m_offscreen->GetImage())
            m_bkImage.AlphaBlend(m_offscreen.get(), 0, 0);
        return 1;
    case WM_PAINT: {
        CPaintDC dc(this);
        dc.BitBlt(0, 0, m_clientRect.Width(), m_clientRect.Height(), m_offscreen.get(), 0, 0, SRCCOPY);
        return 0;
    }
    case WM_SIZE: {
        GetClientRect(&m_clientRect);
        CClientDC dc(this);
        m_offscreen->Create(&dc, m_clientRect.Width(), m_clientRect.Height());
        break;
    }
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CChatOption::OnCommand(int id)
{
    switch (id) {
    case kSendButton:
        Send();
        break;
    case kBlockButton:
    case kUnblockButton:
        ShowBlocked(id == kBlockButton);
        break;
    default:
        if (m_commandSink)
            m_commandSink->OnButtonClick(id);
        break;
    }
}

void CChatOption::ShowBlocked(bool blocked)
{
    GetButton(kBlockButton).ShowWindow(blocked ? SW_HIDE : SW_SHOW);
    GetButton(kUnblockButton).ShowWindow(blocked ? SW_SHOW : SW_HIDE);
    // Posted, not sent, so the parent handles it after this click has finished; 1 means blocked, 0
    // unblocked.
    if (CWnd* parent = GetParent())
        parent->PostMessage(LobbyMessage::kChatBlocked, blocked ? 1 : 0, 0);
}

bool CChatOption::IsRefused(const std::string& text)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    // Administrators and higher identities skip the word check altogether.
    if (self.GetEffectiveIdentity() >= PlayerIdentity::Administrator)
        return false;
    const SensitiveWordCheck check = GetSensitiveWordCheck();
    if (!check)
        return false;
    const char* word = check(text.c_str());
    // Null and an empty string both mean that the text may be sent.
    return word && *word;
}

// The texts are cut between characters: no half character reaches the other players.
void CChatOption::Send()
{
    if (!m_chatSink)
        return;
    ChatRecord record;
    // Zeroing leaves a terminator after the nickname, which is copied to at most one byte less
    // than its field.
    std::memset(&record, 0, sizeof record);
    record.channel = ChatChannel::Room;
    std::string text;
    m_input.GetWindowText(text);
    if (text.empty())
        return;
    if (m_sendLocked) {
        // While locked, the sink gets a record without text and the flag 1, and the typed text
        // stays in the input for another try.
        m_chatSink->OnSpeaker(&record, 1);
        return;
    }
    if (IsRefused(text)) {
        if (m_messageBox)
            m_messageBox->ShowMessage("消息含有敏感词汇，无法发送！", 0x10, nullptr, 0, 0, 0);
        // Refused text is cleared but does not start the lock, so a corrected message can go out
        // at once.
        m_input.SetWindowText("");
        return;
    }
    const RoomPlayer self = g_localPlayer.GetSelf();
    std::memcpy(record.nickname, self.base.nickname, GbkPrefixLength(self.base.nickname, sizeof record.nickname - 1));
    std::memcpy(record.context, text.c_str(), GbkPrefixLength(text.c_str(), kInputBytes));
    record.value = static_cast<int32_t>(m_input.GetTextColor());
    m_chatSink->OnSpeaker(&record, 0);
    SetTimer(kSendLockTimer, kSendLockMs);
    m_sendLocked = true;
    m_input.SetWindowText("");
}
