// The chat pane of the table window: skinned background, the chat history view and the channel buttons.
#include "ChatWnd.h"

#include "ConfigValues.h"
#include "GameHelpers.h"
#include "MainDlg.h"
#include "SkinScrollFrame.h"
#include "foundation/base/Log.h"
#include "foundation/util/PathUtil.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Edit.h"
#include "common/protocol/ChatRecord.h"

#include <QTextEdit>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr COLORREF kLinkColour = RGB(56, 208, 224);
constexpr int32_t kLookingOn = 524288;  // the own player's status while watching

// Compares the whole status, so a value that merely contains 524288 among other bits does not
// count as watching.
bool LookingOn()
{
    return g_my.game.status == kLookingOn;
}

}  // namespace

// The view never runs its own focus handling, so no caret shows in it.
class CChatFocusHook : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETFOCUS)
            return 0;
        return DefWindowProc(message, wParam, lParam);
    }
};

// The label runs to the first "@" and the target from there to the second: "Bob@42@" gives "Bob"
// and "42". Without a second "@" the target stays empty, without any both do.
void SplitChatLink(const std::string& token, std::string* label, std::string* target)
{
    label->clear();
    target->clear();
    // "@" is also a second byte of GBK characters: only a character of its own counts.
    const size_t first = GbkFindFirst(token, '@');
    if (first == std::string::npos)
        return;
    *label = token.substr(0, first);
    const size_t second = GbkFindFirst(token, '@', first + 1);
    if (second != std::string::npos)
        *target = token.substr(first + 1, second - first - 1);
}

// Defined here because m_focusHook is a unique_ptr to a class the header only declares;
// constructor and destructor need its full definition.
CChatWnd::CChatWnd() = default;

CChatWnd::~CChatWnd()
{
    // The skin uses m_scroll and sits on the view, so it comes off while both still exist. The
    // hook is attached to the view's window and goes before the view.
    if (m_view && m_view->m_hWnd)
        UnskinScrollWindow(m_view.get());
    m_focusHook.reset();
    m_view.reset();
    ReleaseButtonGroup(m_buttons);
    m_buttons = nullptr;
    if (m_background)
        DeleteObject(m_background);
    if (m_scroll)
        DeleteObject(m_scroll);
}

BOOL CChatWnd::Create(CWnd* parent, UINT id, HBITMAP background)
{
    // Stored before any window is made, so the destructor deletes the bitmap even when creation
    // fails.
    m_background = background;
    const CSize size = GetBitmapSize(background);
    const BOOL created = CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, size.cx, size.cy),
                                      parent, id);
    if (!created)
        return FALSE;
    // From here on m_view can exist without a window, if its own Create fails; hence the checks of
    // m_hWnd beside the pointer.
    m_view = std::make_unique<CChatView>();
    if (m_view->Create(this, static_cast<int>(id) + 1,
                       WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY |
                           ES_WANTRETURN)) {
        m_focusHook = std::make_unique<CChatFocusHook>();
        m_focusHook->SubclassWindow(m_view->m_hWnd);
        // Qt may still give the text view its focus (a click, the window's activation): no caret then either.
        m_view->GetTextEdit()->setCursorWidth(0);
    }
    return created;
}

void CChatWnd::Init(const std::string& colour, const std::string& scroll, const std::string& folder,
                    const std::string& buttons, const std::string& flags)
{
    m_folder = folder;
    // Quip flags, then chat flags: "3,1" shows and enables the quip button but shows the table
    // chat button disabled. A missing number counts as 0; an empty text keeps the old flags.
    if (!flags.empty()) {
        std::vector<std::string> numbers;
        SplitByChar(flags, ',', &numbers);
        m_quipFlags = numbers.size() > 0 ? std::atoi(numbers[0].c_str()) : 0;
        m_chatFlags = numbers.size() > 1 ? std::atoi(numbers[1].c_str()) : 0;
    }
    std::vector<std::string> rgb;
    COLORREF background = 0;
    if (SplitByChar(colour, ',', &rgb) == 3)
        background = RGB(std::atoi(rgb[0].c_str()), std::atoi(rgb[1].c_str()), std::atoi(rgb[2].c_str()));
    if (m_view)
        m_view->SetBkColor(background);
    if (m_scroll)
        DeleteObject(m_scroll);
    m_scroll = LoadSkinBitmap(m_folder, scroll);
    if (m_scroll && m_view && m_view->m_hWnd)
        SkinScrollWindow(m_view.get(), m_scroll);
    // The group is built once; a later call keeps the buttons there are.
    if (!buttons.empty() && !m_buttons)
        BuildButtonGroup(&m_buttons, kQuipButton, buttons, "", this, m_folder, this);
    if (m_buttons && LookingOn())
        m_buttons->ShowButton(kQuipButton, false);
    // A later move to the size the pane already has brings no WM_SIZE here, so lay out now.
    CRect client;
    GetClientRect(&client);
    if (client.Width() * client.Height() != 0)
        OnSize(client.Width(), client.Height());
}

void CChatWnd::AddText(const std::string& text, COLORREF colour)
{
    Add(text, colour, false);
}

void CChatWnd::AddPlainText(const std::string& text, COLORREF colour)
{
    Add(text, colour, true);
}

// The history keeps the line raw, with colour and plain mark, so Refill can draw it again with the
// same links. Without a view the line is not kept either.
void CChatWnd::Add(const std::string& text, COLORREF colour, bool plain)
{
    if (!m_view)
        return;
    Show(text, colour, plain);
    m_history.push_back(ChatLine{text, colour, plain});
    if (m_history.size() > kHistoryLines)
        m_history.pop_front();
}

void CChatWnd::Show(const std::string& text, COLORREF colour, bool plain)
{
    // "<" and "$" are below every second byte of GBK, so plain searches find whole characters.
    std::string rest = text + "\r";
    // Each round handles one link: "Hi <$Bob@42@$>!" appends "Hi ", then a link from the token
    // "Bob@42@", and leaves "!" and the paragraph break. Cutting behind "$>" shortens rest every
    // time, so the loop ends.
    while (!plain) {
        const size_t open = rest.find("<$");
        const size_t close = rest.find("$>");
        if (open == std::string::npos || close == std::string::npos)
            break;
        m_view->AppendText(rest.substr(0, open).c_str(), colour);
        // In "<$>" both marks share the "$", so close is only open + 1; the token is then empty
        // instead of getting a negative length.
        const std::string token = close >= open + 2 ? rest.substr(open + 2, close - open - 2) : std::string();
        rest = rest.substr(close + 2);
        std::string label, target;
        SplitChatLink(token, &label, &target);
        m_view->AppendLink(label.c_str(), target.c_str(), kLinkColour);
    }
    m_view->AppendText(rest.c_str(), colour);
}

// Goes through Show and not Add, which would append to the history while it is being walked. The
// caller has checked that there is a view.
void CChatWnd::Refill()
{
    m_view->Clear();
    for (const ChatLine& line : m_history)
        Show(line.text, line.colour, line.plain);
}

void CChatWnd::EnableButton(int id, bool enable)
{
    if (m_buttons)
        m_buttons->EnableButton(id, enable);
}

// The message is posted, so the click returns before the parent acts on it. wParam is the channel,
// 0 for the quip list; an unknown id posts nothing.
void CChatWnd::OnButtonClick(int id)
{
    WPARAM channel = 0;
    UINT message = WM_TABLE_SHOW_INPUT;
    switch (id) {
    case kQuipButton:
        Log(LOG_INFO, "CChatWnd::OnButtonClick() 俏皮话");
        message = WM_TABLE_SHOW_QUIPS;
        break;
    case kTableChatButton:
        channel = ChatChannel::Table;
        break;
    case kSpeakerButton:
        channel = ChatChannel::BigSpeaker;
        break;
    case kWhisperButton:
        channel = ChatChannel::Whisper;
        break;
    default:
        return;
    }
    if (CWnd* parent = GetParent())
        parent->PostMessage(message, channel, 0);
}

// At 300 x 200 the view becomes 293 x 160 at (7, 5) and ends at row 165, above the buttons, which
// start at rows 174 and 177. A zero width or height changes nothing.
void CChatWnd::OnSize(int cx, int cy)
{
    if (cx * cy == 0)
        return;
    if (m_view && m_view->m_hWnd) {
        UnskinScrollWindow(m_view.get());
        m_view->MoveWindow(7, 5, std::max(0, cx - 7), std::max(0, cy - 40), TRUE);
        if (m_scroll)
            SkinScrollWindow(m_view.get(), m_scroll);
        Refill();
    }
    if (!m_buttons)
        return;
    m_buttons->MoveButton(kQuipButton, true, 10, cy - 26);
    // The bits are independent: 3 is shown and enabled, 1 shown but disabled, 2 hidden. The
    // speaker and whisper buttons below ignore the flags.
    m_buttons->ShowButton(kQuipButton, (m_quipFlags & 1) != 0);
    m_buttons->MoveButton(kTableChatButton, true, 79, cy - 26);
    m_buttons->ShowButton(kTableChatButton, (m_chatFlags & 1) != 0);
    m_buttons->MoveButton(kSpeakerButton, true, 148, cy - 23);
    m_buttons->ShowButton(kSpeakerButton, true);
    m_buttons->MoveButton(kWhisperButton, true, 100, cy - 23);
    m_buttons->ShowButton(kWhisperButton, true);
    if (LookingOn()) {
        m_buttons->EnableButton(kQuipButton, false);
        m_buttons->EnableButton(kTableChatButton, false);
    } else {
        m_buttons->EnableButton(kQuipButton, (m_quipFlags & 2) != 0);
        m_buttons->EnableButton(kTableChatButton, (m_chatFlags & 2) != 0);
    }
}

// Stretches the bitmap downwards: its top 50 rows, then rows 50 and 51 repeated, then the rest set
// against the bottom edge. With a 200-row bitmap in a 300-row window, 51 strips fill rows 50 to
// 151 and the lower part covers 150 to 299. The extra strip closes the gap an odd difference would
// leave.
void CChatWnd::OnEraseBkgnd(CDC* dc)
{
    if (!m_background || !dc)
        return;
    CRect window;
    GetWindowRect(&window);
    const int height = window.Height();
    const CSize size = GetBitmapSize(m_background);
    DrawBitmapPart(dc, 0, 0, size.cx, 50, m_background, 0, 0, SRCCOPY);
    const int repeats = (height - size.cy) / 2 + 1;
    for (int i = 0; i < repeats; ++i)
        DrawBitmapPart(dc, 0, 50 + 2 * i, size.cx, 2, m_background, 0, 50, SRCCOPY);
    // A bitmap shorter than 50 rows has no lower part to draw.
    DrawBitmapPart(dc, 0, height - size.cy + 50, size.cx, std::max(0, static_cast<int>(size.cy) - 50), m_background, 0,
                   50, SRCCOPY);
}

LRESULT CChatWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
        return TRUE;
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return result;
    }
    case WM_DESTROY:
        // Takes the skin off while the view still has its window; the destructor repeats this only
        // if the window is there by then.
        if (m_view && m_view->m_hWnd)
            UnskinScrollWindow(m_view.get());
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Enter and Escape pressed in the pane or its view give the focus to the parent and are consumed,
// so neither window receives them.
BOOL CChatWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) &&
        (msg->hwnd == m_hWnd || (m_view && msg->hwnd == m_view->m_hWnd))) {
        if (CWnd* parent = GetParent())
            parent->SetFocus();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}
