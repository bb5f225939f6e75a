// The chat input pop-up of the table window: a translucent one-line edit with its channel's label and a send button.
#include "InputDlg.h"

#include "GameHelpers.h"
#include "foundation/util/PathUtil.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Rgn.h"
#include "controls/ChatChannel.h"

#include <cstdlib>

namespace {

// Takes one line of chat for a chosen channel and passes it to the parent window. Create makes the
// edit, Init sets colours and buttons, and Show stores the channel and whisper target, clears the
// edit and brings the window up. Layout happens while the background is erased, because the
// label's width decides where the edit starts. Enter, the send button and SendText all meet in
// OnOK. The stored channel governs the label, the text colour and the number sent.
constexpr UINT kEditId = 1001;
// The edit accepts more than kInputTextBytes; the cut to that length happens when ReadText reads
// it.
constexpr UINT kEditLimit = 400;

struct ChannelLook {
    int number;
    const char* label;  // before the whisper target for a whisper
    COLORREF colour;
};
constexpr ChannelLook kChannels[] = {
    {ChatChannel::Whisper, "[私聊]", RGB(255, 0, 255)},
    {ChatChannel::Table, "", RGB(192, 192, 192)},
    {ChatChannel::SmallSpeaker, "[小喇叭]", RGB(55, 205, 3)},
    {ChatChannel::BigSpeaker, "[大喇叭]", RGB(1, 145, 230)},
};

// The result points into the constant table, or is null for a number not listed; callers then use
// no label and white text.
const ChannelLook* FindChannel(int number)
{
    for (const ChannelLook& channel : kChannels)
        if (channel.number == number)
            return &channel;
    return nullptr;
}

COLORREF ChannelColour(int number)
{
    const ChannelLook* channel = FindChannel(number);
    return channel ? channel->colour : RGB(255, 255, 255);
}

}  // namespace

// The scan runs from the front because a second byte can look like a lead byte when seen alone.
// With max 255, 128 two-byte characters (256 bytes) are cut to 127, or 254 bytes. A lead byte at
// the very end counts as one byte.
std::string CutGbkText(const std::string& text, size_t max)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t step = IsGbkLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
        if (end + step > max)
            break;
        end += step;
    }
    return text.substr(0, end);
}

HRGN CreateRoundedPopupRegion(int width, int height)
{
    // The client rectangle with corner ellipses of 4 x 4: one pixel off each corner.
    CRgn region;
    // Sizes up to 2 leave no room for cut corners and negative ones become 0. At 100 x 30 the
    // first and last rows cover x 1 to 98 and the rows between the full width.
    if (width <= 2 || height <= 2)
        region.CreateRectRgn(0, 0, std::max(0, width), std::max(0, height));
    else
        region.CreateFromRects(
            {RECT{1, 0, width - 1, 1}, RECT{0, 1, width, height - 1}, RECT{1, height - 1, width - 1, height}});
    // The caller receives the handle and must free it or pass it on, as OnEraseBkgnd does to
    // SetWindowRgn.
    return static_cast<HRGN>(region.Detach());
}

CInputDlg::CInputDlg(CWnd* parent) : CDialog(kInputTemplate, parent)
{
    DialogTemplate popup;
    popup.width = 279;  // 186 x 90 dialog units; the real size comes with each showing
    popup.height = 146;
    popup.style = WS_POPUP | WS_SYSMENU;
    RegisterDialogTemplate(kInputTemplate, popup);
}

CInputDlg::~CInputDlg()
{
    // The window (and the edit's in it) goes while the edit object still lives.
    if (m_hWnd)
        DestroyWindow();
    ReleaseButtonGroup(m_buttons);
    m_buttons = nullptr;
}

BOOL CInputDlg::Create(CWnd* parent)
{
    // OnOK sends the typed text to this window first and falls back to GetParent() only when it is
    // null.
    m_pParentWnd = parent;
    return CDialog::Create(kInputTemplate, parent);
}

BOOL CInputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(0, 180, LWA_ALPHA);
    m_edit = std::make_unique<CEdit>();
    // Position and size are provisional: the first erase moves the edit to the right of the label.
    // It is made without WS_VISIBLE and shown later.
    m_edit->Create(WS_CHILD | ES_AUTOHSCROLL, CRect(5, 7, 205, 20), this, kEditId);
    m_edit->LimitText(kEditLimit);
    // The size is in tenths of a point, so 100 is 10 points.
    m_font.CreatePointFont(100, "宋体");
    m_edit->SetFont(&m_font, TRUE);
    return TRUE;
}

void CInputDlg::Init(const std::string& colour, const std::string& buttons, const std::string& buttonSize,
                     const std::string& folder)
{
    m_folder = folder;
    std::vector<std::string> parts;
    // Anything but three parts keeps the current colour. The brush is remade with the colour so
    // that the edit's background matches the pop-up's.
    if (SplitByChar(colour, ',', &parts) == 3) {
        m_background = RGB(std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()), std::atoi(parts[2].c_str()));
        m_brush.DeleteObject();
        m_brush.CreateSolidBrush(m_background);
    }
    // The group is built once; a later Init leaves existing buttons as they are.
    if (!buttons.empty() && !m_buttons)
        BuildButtonGroup(&m_buttons, 1000, buttons, "", this, m_folder, this);
    // These numbers only serve the layout in OnEraseBkgnd, which places the button and leaves room
    // for it beside the edit.
    if (SplitByChar(buttonSize, ',', &parts) == 2) {
        m_buttonWidth = std::atoi(parts[0].c_str());
        m_buttonHeight = std::atoi(parts[1].c_str());
    }
}

void CInputDlg::Show(int channel, const std::string& target)
{
    // Showing by channel reuses the window's present rectangle, so the window has to be placed
    // beforehand.
    CRect rect;
    GetWindowRect(&rect);
    Show(true, channel, target, rect);
}

void CInputDlg::Show(bool show, int channel, const std::string& target, const RECT& rect)
{
    if (!show) {
        // Hiding this way also returns to the table channel; the hide in OnOK does not, as it
        // still needs the channel for its message.
        m_channel = ChatChannel::Table;
        ShowWindow(SW_HIDE);
        return;
    }
    m_channel = channel;
    m_target = target;
    if (m_edit) {
        m_edit->SetWindowText("");
        m_edit->SetSel(65535, 65535);
    }
    // Moving before showing keeps the pop-up from appearing at its old place first.
    MoveTo(rect);
    ShowWindow(SW_SHOW);
    Invalidate(TRUE);
    // A hidden window takes no focus: the edit shows now rather than at the first paint.
    if (m_edit)
        m_edit->ShowWindow(SW_SHOW);
    FocusEdit();
}

void CInputDlg::MoveTo(const RECT& rect)
{
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CInputDlg::FocusEdit()
{
    if (m_edit)
        m_edit->SetFocus();
}

std::string CInputDlg::ReadText() const
{
    std::string text;
    if (m_edit)
        m_edit->GetWindowText(text);
    // At most 255 bytes, never half a character.
    return CutGbkText(text, kInputTextBytes);
}

void CInputDlg::AppendText(const std::string& text)
{
    if (!m_edit)
        return;
    m_edit->SetSel(0, 0);
    // The limit applies to old and new text together: 250 single-byte characters plus five
    // two-byte ones end at 254 bytes, since a third two-byte one would reach 256.
    const std::string joined = CutGbkText(ReadText() + text, kInputTextBytes);
    m_edit->SetWindowText(joined.c_str());
    // 65535 lies beyond any text left here, so the caret goes to the end.
    m_edit->SetSel(65535, 65535);
    m_edit->SetFocus();
}

void CInputDlg::OnOK()
{
    // A hidden edit sends nothing, which also stops a second call after the pop-up has closed.
    if (!m_edit || !m_edit->IsWindowVisible())
        return;
    // Hiding, reading and clearing all come before the send, so a parent that opens the pop-up
    // again from its handler is not undone afterwards. An empty text closes the pop-up without a
    // message.
    ShowWindow(SW_HIDE);
    m_edit->ShowWindow(SW_HIDE);
    const std::string text = ReadText();
    m_edit->SetWindowText("");
    if (text.empty())
        return;
    // The pointer refers to the local string and is valid only while SendMessage runs; a receiver
    // that keeps the text must copy it.
    if (CWnd* parent = m_pParentWnd ? m_pParentWnd : GetParent())
        parent->SendMessage(WM_TABLE_CHAT, reinterpret_cast<WPARAM>(text.c_str()), m_channel);
}

void CInputDlg::OnCancel()
{
    // Without an edit ReadText returns an empty text, so this case hides the window as well.
    if (ReadText().empty())
        ShowWindow(SW_HIDE);
    else if (m_edit)
        m_edit->SetWindowText("");
}

void CInputDlg::OnButtonClick(int id)
{
    if (id == 1000)
        OnOK();
}

std::string CInputDlg::Label() const
{
    const ChannelLook* channel = FindChannel(m_channel);
    if (!channel)
        return "";
    return m_channel == ChatChannel::Whisper ? std::string(channel->label) + m_target : std::string(channel->label);
}

int CInputDlg::LabelWidth() const
{
    // Allows 13 pixels for every two bytes plus 13 spare: 8 or 9 bytes give (4 + 1) * 13 = 65, and
    // an empty label 13.
    return (static_cast<int>(Label().size()) / 2 + 1) * 13;
}

void CInputDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_background);
    const int labelWidth = LabelWidth();
    const std::string label = Label();
    DrawTextTransparent(dc, CRect(5, 7, labelWidth + 5, 20), DT_WORDBREAK, label.c_str(), ChannelColour(m_channel),
                        &m_font);
    // The button sits 5 pixels from the right edge, centred in height: in a 300 x 30 client a 50 x
    // 20 button goes to (245, 5).
    if (m_buttons)
        m_buttons->MoveButton(1000, true, client.Width() - m_buttonWidth - 5, (client.Height() - m_buttonHeight) / 2);
    if (m_edit) {
        m_edit->ShowWindow(SW_SHOW);
        // With that client and button and a label of 65, the edit starts at 72 and is 165 wide,
        // ending 8 pixels before the button. The lower bound of 0 covers a window too narrow for
        // both.
        m_edit->MoveWindow(labelWidth + 7, 7, std::max(0, client.Width() - m_buttonWidth - labelWidth - 20), 13, TRUE);
        const int length = m_edit->GetWindowTextLength();
        m_edit->SetSel(length, length);
    }
    // The region is made again only when the size changed, so setting it does not paint anew for ever.
    if (m_regionSize != client.Size()) {
        // The size is stored before the call because SetWindowRgn redraws and can bring control
        // back here; the sizes then already match. After a successful call the system owns the
        // region.
        m_regionSize = client.Size();
        SetWindowRgn(CreateRoundedPopupRegion(client.Width(), client.Height()), TRUE);
    }
}

LRESULT CInputDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // The default handling runs first so that the pop-up's own painting ends up on top.
        CDialog::WindowProc(message, wParam, lParam);
        OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
        return TRUE;
    case WM_CTLCOLOREDIT:
        // Only this pop-up's edit is coloured; other controls take the default path below.
        if (m_edit && reinterpret_cast<HWND>(lParam) == m_edit->m_hWnd) {
            auto* dc = reinterpret_cast<CDC*>(wParam);
            dc->SetTextColor(ChannelColour(m_channel));
            dc->SetBkColor(m_background);
            // The layer takes the edit's background from the brush answered.
            if (!m_brush.m_hObject)
                m_brush.CreateSolidBrush(m_background);
            // The brush is a member because Windows uses the returned handle after this function
            // has ended.
            return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(m_brush));
        }
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
