// The table window's read-only chat history: coloured text, links that open web addresses, scrolled to the bottom.
#include "ChatView.h"

#include "SkinScrollFrame.h"

#include "platform/browser/WebAddress.h"
#include "platform/win/Cursor.h"

#include <QScrollBar>
#include <QTextEdit>
#include <cstring>

namespace {
// Shows appended chat text in a rich edit control and remembers each link's character range, so
// that a click can be matched to it. AppendText and AppendLink insert at the end and format just
// the new range; LinkAt compares a point with where the ranges now lie, and a clicked target
// passes through ChatWebAddress before it is opened. The hidden Qt bar holds the scroll state:
// MirrorScrollBar copies it to the window's standard bar, and OnVScroll carries thumb moves back.
constexpr int kLinkLineHeight = 16;  // the hit box of a link's line
// Whatever background colour the pane asks for, the view shows this one.
constexpr COLORREF kViewBackground = RGB(76, 75, 75);
}  // namespace

std::string ChatWebAddress(const std::string& target)
{
    std::string address = target;
    if (target.compare(0, 4, "www.") == 0)
        address = "http://" + target;
    return IsWebAddress(address) ? address : std::string();
}

CChatView::CChatView()
{
    m_format.cbSize = sizeof(CHARFORMAT);
    m_format.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT |
        CFM_LINK;
    m_format.dwEffects = 0;
    m_format.yHeight = 180;
    m_format.crTextColor = RGB(255, 255, 255);
    std::strcpy(m_format.szFaceName, "宋体");
}

BOOL CChatView::Create(CWnd* parent, int id, DWORD style)
{
    if (!CRichEditCtrl::Create(style, CRect(0, 0, 0, 0), parent, static_cast<UINT>(id)))
        return FALSE;
    SetEventMask(GetEventMask() | ENM_LINK);
    SendMessage(EM_SETLANGOPTIONS, 0, 0);
    PARAFORMAT2 paragraph{};
    paragraph.cbSize = sizeof paragraph;
    paragraph.dwMask = PFM_STARTINDENT | PFM_LINESPACING;
    paragraph.dxStartIndent = 50;
    // Rule 4 makes the line distance exactly dyLineSpacing twips: 260 are 13 points, for the 9
    // point text (180 twips) of m_format.
    paragraph.bLineSpacingRule = 4;
    paragraph.dyLineSpacing = 260;
    SetParaFormat(paragraph);
    SetDefaultCharFormat(m_format);
    if (style & WS_VSCROLL) {
        QTextEdit* view = GetTextEdit();
        // The Qt bar is only hidden: it still holds the range and value, and its signals drive the
        // mirrored bar.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QScrollBar* bar = view->verticalScrollBar();
        QObject::connect(bar, &QScrollBar::rangeChanged, view, [this] { MirrorScrollBar(); });
        QObject::connect(bar, &QScrollBar::valueChanged, view, [this] { MirrorScrollBar(); });
        MirrorScrollBar();
        ShowScrollBar(SB_VERT);
    }
    return TRUE;
}

void CChatView::MirrorScrollBar()
{
    // Showing the bar narrows the text, which may change the range again: follow it a few times.
    if (m_mirroring)
        return;
    // Writing the standard bar can change the layout and raise the Qt bar's signals again, which
    // would call back into this method.
    m_mirroring = true;
    for (int round = 0; round < 3; ++round) {
        const QScrollBar* bar = GetTextEdit()->verticalScrollBar();
        // A standard bar's highest position is nMax - nPage + 1, hence the added page: Qt maximum
        // 300 with page 100 gives nMax 399, and 399 - 100 + 1 is 300 again.
        SCROLLINFO info{sizeof(SCROLLINFO),
                        SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                        bar->minimum(),
                        bar->maximum() + bar->pageStep() - 1,
                        static_cast<UINT>(bar->pageStep()),
                        bar->value(),
                        0};
        SCROLLINFO now{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(SB_VERT, &now);
        if (round > 0 && now.nMin == info.nMin && now.nMax == info.nMax && now.nPage == info.nPage &&
            now.nPos == info.nPos)
            break;
        SetScrollInfo(SB_VERT, &info, TRUE);
    }
    m_mirroring = false;
    FollowTargetScroll(m_hWnd);  // the text's layout moves the bar outside the view's messages
}

void CChatView::OnVScroll(int code, int position)
{
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
        GetTextEdit()->verticalScrollBar()->setValue(position);
}

void CChatView::AppendText(const char* text, COLORREF colour)
{
    if (!m_hWnd)
        return;
    SetSel(-1, -1);
    LONG start = 0, end = 0;
    GetSel(start, end);
    ReplaceSel(text ? text : "");
    LONG ignored = 0, last = 0;
    SetSel(-1, -1);
    GetSel(ignored, last);
    // With 20 characters before and 5 added, this selects 20 to 25, so older lines keep their
    // colours.
    SetSel(start, last);
    CHARFORMAT2 format{};
    format.cbSize = sizeof format;
    GetSelectionCharFormat(format);
    format.dwMask |= CFM_COLOR;
    // While CFE_AUTOCOLOR is set, the control ignores crTextColor.
    format.dwEffects &= ~CFE_AUTOCOLOR;
    format.crTextColor = colour;
    SetSelectionCharFormat(format);
    // The caret goes back to the end, so no selection shows in the read-only view.
    SetSel(-1, -1);
    PostMessage(WM_VSCROLL, SB_BOTTOM, 0);
}

void CChatView::AppendLink(const char* label, const char* target, COLORREF colour)
{
    if (!m_hWnd)
        return;
    CHARFORMAT2 held{};
    held.cbSize = sizeof held;
    // The format is read before the label goes in and put back at the end; otherwise text appended
    // next could take on the link's underline and colour.
    SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&held));
    SetSel(-1, -1);
    CHARRANGE range{0, 0};
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    const LONG start = range.cpMin;
    ReplaceSel(label ? label : "");
    SetSel(-1, -1);
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    const LONG end = range.cpMax;
    CHARRANGE link{start, end};
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&link));
    CHARFORMAT2 underlined{};
    underlined.cbSize = sizeof underlined;
    underlined.dwMask = CFM_COLOR | CFM_UNDERLINE;
    underlined.dwEffects = CFE_UNDERLINE;
    underlined.crTextColor = colour;
    SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&underlined));
    SetSel(-1, -1);
    CHARFORMAT2 restored{};
    restored.cbSize = sizeof restored;
    restored.dwMask = CFM_COLOR | CFM_UNDERLINE;
    restored.dwEffects = held.dwEffects & CFE_UNDERLINE;
    restored.crTextColor = held.crTextColor;
    SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&restored));
    // Later appends go behind this range, so they do not shift it. An empty label gives start =
    // end, a box of no width that is never hit.
    m_links.push_back(ChatLink{static_cast<int32_t>(colour), target ? target : "", start, end});
}

void CChatView::SetBkColor(COLORREF colour)
{
    // The value works as a switch: 0, which is also black, sends nothing and leaves the view's
    // present background as it is.
    m_background = colour;
    // The text view covers the window, which then never erases: the colour goes to it at once.
    if (m_background != 0 && m_hWnd)
        SendMessage(EM_SETBKGNDCOLOR, 0, kViewBackground);
}

void CChatView::Clear()
{
    if (m_hWnd)
        SetWindowText("");
    // Links left behind would put their old ranges over whatever text comes next.
    m_links.clear();
}

const CChatView::ChatLink* CChatView::LinkAt(CPoint point) const
{
    if (!m_hWnd)
        return nullptr;
    CRect format;
    GetRect(&format);
    for (const ChatLink& link : m_links) {
        // Positions are asked for on each call, so scrolling and rewrapping are followed.
        const CPoint p1 = GetCharPos(link.cpMin);
        const CPoint p2 = GetCharPos(link.cpMax);
        bool hit = false;
        // For a link from (200, 32) to (60, 48), one box runs from x = 200 to the right edge on
        // the first line, the other from the left edge to x = 60 on the next.
        if (p2.y > p1.y)
            hit = CRect(p1.x, p1.y, format.right, p1.y + kLinkLineHeight).PtInRect(point) ||
                CRect(format.left, p2.y, p2.x, p2.y + kLinkLineHeight).PtInRect(point);
        else
            hit = CRect(p1.x, p1.y, p2.x, p1.y + kLinkLineHeight).PtInRect(point);
        if (hit)
            return &link;
    }
    return nullptr;
}

LRESULT CChatView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        if (m_background != 0)
            SendMessage(EM_SETBKGNDCOLOR, 0, kViewBackground);
        return TRUE;
    case WM_MOUSEMOVE:
        if (LinkAt(CPoint(lParam)))
            ::SetCursor(LoadCursor(nullptr, IDC_HAND));
        break;
    case WM_LBUTTONDOWN: {
        SetFocus();
        // The base class handles the click first. Its result is returned directly, because leaving
        // by break would pass it the message a second time.
        const LRESULT result = CRichEditCtrl::WindowProc(message, wParam, lParam);
        if (const ChatLink* link = LinkAt(CPoint(lParam))) {
            const std::string address = ChatWebAddress(link->target);
            if (!address.empty())
                OpenWebAddress(address);
        }
        return result;
    }
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_TIMER:
        // No animated pictures live in this view: every timer is dropped.
        return 0;
    default:
        break;
    }
    return CRichEditCtrl::WindowProc(message, wParam, lParam);
}
