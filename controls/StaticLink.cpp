// A static text that looks and acts as a link: link colour, hand cursor, and an action on a click.
#include "StaticLink.h"

#include "platform/win/Cursor.h"
#include "platform/win/DC.h"

namespace {
// One loader and its result, shared by every link; tried is kept apart from cursor so that a null
// result also counts as an answer.
struct HandCursorState {
    std::function<HCURSOR()> loader;
    bool tried = false;
    HCURSOR cursor = nullptr;
};
HandCursorState& Hand()
{
    static HandCursorState state;
    return state;
}
}  // namespace

void StaticLinkAction::Navigate() const
{
    if (!sink)
        return;
    if (kind == 2)
        sink->OnLinkId(id);
    else
        sink->OnLinkAction(kind, first, second);
}

CStaticLink::CStaticLink(int, bool deleteOnDestroy) : m_deleteOnDestroy(deleteOnDestroy) {}

CStaticLink::~CStaticLink()
{
    m_font.DeleteObject();
}

HCURSOR CStaticLink::HandCursor()
{
    HandCursorState& hand = Hand();
    if (!hand.tried) {
        // Set before the load, so a null cursor is remembered instead of being loaded again at
        // each WM_SETCURSOR.
        hand.tried = true;
        hand.cursor = hand.loader ? hand.loader() : LoadCursor(nullptr, IDC_HAND);
    }
    return hand.cursor;
}

void CStaticLink::SetHandCursorLoader(std::function<HCURSOR()> loader)
{
    // Replacing the whole state clears tried, so the next HandCursor() loads afresh; an empty
    // loader means the system's IDC_HAND.
    Hand() = HandCursorState{std::move(loader), false, nullptr};
}

LRESULT CStaticLink::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCHITTEST:
        // A plain static answers HTTRANSPARENT, which would pass the mouse to the window beneath;
        // HTCLIENT brings clicks here.
        return HTCLIENT;
    case WM_LBUTTONDOWN:
        m_link.Navigate();
        return 0;
    case WM_SETCURSOR:
        if (HCURSOR hand = HandCursor()) {
            SetCursor(hand);
            return TRUE;
        }
        return FALSE;
    default:
        return CStatic::WindowProc(message, wParam, lParam);
    }
}

// Text statics get the link colour on a transparent ground; picture and frame statics nothing.
BOOL CStaticLink::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_CTLCOLORSTATIC)
        return CStatic::OnChildNotify(message, wParam, lParam, result);
    // The type is a number in the low bits, not flags: SS_ICON (3) would pass a bit test for
    // SS_CENTER (1), hence the mask and whole comparisons.
    const DWORD type = GetStyle() & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT)
        return FALSE;
    if (!m_font.GetSafeHandle()) {
        LOGFONT font{};
        font.lfUnderline = TRUE;
        CFont::FillLogFontFace(&font, "System");
        m_font.CreateFontIndirect(&font);
    }
    auto* dc = reinterpret_cast<CDC*>(wParam);
    // A COLORREF is 0xBBGGRR: the default 0xB75118 is red 0x18, green 0x51, blue 0xB7.
    dc->SetTextColor(m_color);
    dc->SetBkMode(TRANSPARENT);
    *result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    return TRUE;
}

void CStaticLink::PostNcDestroy()
{
    CStatic::PostNcDestroy();
    // Must come last, as no member may be touched afterwards; pass true only for a control made
    // with new.
    if (m_deleteOnDestroy)
        delete this;
}
