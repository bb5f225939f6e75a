// The advert panel of the table window: a background, text fields, image-digit numbers and a web page.
#include "AdvertWnd.h"

#include <cstdio>

#include "GameHelpers.h"
#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DC.h"
#include "platform/win/Font.h"
#include "platform/win/Messaging.h"

namespace {

// Keeps lists of texts and digit-strip numbers and draws them over a background bitmap, beside an
// optional child web page. The Add calls store a field and return its key; the Set calls change
// the stored value and invalidate the field's rectangle with erasing on. That erase request leads
// to the repaint, because WindowProc draws the whole panel on WM_ERASEBKGND. Without a background
// Paint draws nothing, texts and numbers included.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kAdvertWndKey = RGB(255, 0, 255);

UINT TextFormat(int align)
{
    if (align == 1)
        return DT_WORDBREAK | DT_CENTER;
    if (align == 2)
        return DT_WORDBREAK | DT_RIGHT;
    return DT_WORDBREAK | DT_LEFT;
}

}  // namespace

CAdvertWnd::CAdvertWnd() = default;

CAdvertWnd::~CAdvertWnd()
{
    if (m_browser) {
        m_browser->DestroyWindow();
        delete m_browser;
        m_browser = nullptr;
    }
    // Fonts belong to the panel and are deleted here. Digit strips are not: one given to AddNumber
    // stays its caller's, and those in m_strips go with that member.
    for (auto& [key, field] : m_texts)
        if (field.font)
            ::DeleteObject(field.font);
    m_texts.clear();
    m_numbers.clear();
}

BOOL CAdvertWnd::Create(CWnd* parent, UINT id, HBITMAP background)
{
    if (background)
        m_background.Attach(background);
    const CSize size = GetBitmapSize(background);
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, size.cx, size.cy), parent, id);
}

void CAdvertWnd::CreateBrowser(int left, int top, int right, int bottom)
{
    // Only the first call makes a page; later calls return here and the first rectangle stays.
    if (m_browser)
        return;
    m_browser = new CExplorerDlg();
    m_browser->Create(this);
    m_browser->MoveWindow(left, top, right - left, bottom - top, TRUE);
    m_browser->ShowWindow(SW_SHOW);
    m_browser->ShowBrowser(CRect(left, top, right, bottom));
}

void CAdvertWnd::Navigate(const std::string& url)
{
    LogFormat(LOG_INFO, "link = %s", url.c_str());
    // The dialog and the browser control inside it are separate windows; if either is missing, the
    // address is logged but not opened.
    if (!m_browser || !::IsWindow(m_browser->GetSafeHwnd()) || !::IsWindow(m_browser->Browser().GetSafeHwnd()))
        return;
    m_browser->Browser().Navigate(url.c_str());
}

int CAdvertWnd::AddText(const std::string& text, int left, int top, int right, int bottom, int align, COLORREF colour,
                        HFONT font, bool visible)
{
    // The count is taken before m_texts[key] inserts, so the third text gets key 2. Entries are
    // erased only in the destructor, so a key is never handed out twice.
    const int32_t key = static_cast<int32_t>(m_texts.size());
    AdvertText& field = m_texts[key];
    field.visible = visible;
    field.text = text;
    field.left = left;
    field.top = top;
    field.right = right;
    field.bottom = bottom;
    field.format = TextFormat(align);
    field.colour = colour;
    field.font = font;
    return key;
}

void CAdvertWnd::SetText(int key, const std::string& text)
{
    auto it = m_texts.find(key);
    if (it == m_texts.end())
        return;
    it->second.text = text;
    const CRect rect(it->second.left, it->second.top, it->second.right, it->second.bottom);
    // TRUE asks for WM_ERASEBKGND, where the drawing is done. Before Create there is no window,
    // and the new text is just stored for the first paint.
    if (m_hWnd)
        InvalidateRect(&rect, TRUE);
}

int CAdvertWnd::AddNumber(int left, int top, int right, int bottom, int align, HBITMAP digits, int value, bool visible)
{
    const int32_t key = static_cast<int32_t>(m_numbers.size());
    AdvertNumber& number = m_numbers[key];
    number.visible = visible;
    number.left = left;
    number.top = top;
    number.right = right;
    number.bottom = bottom;
    number.align = align;
    number.digits = digits;
    number.value = value;
    return key;
}

void CAdvertWnd::SetNumber(int key, int value)
{
    auto it = m_numbers.find(key);
    if (it == m_numbers.end())
        return;
    it->second.value = value;
    const CRect rect(it->second.left, it->second.top, it->second.right, it->second.bottom);
    if (m_hWnd)
        InvalidateRect(&rect, TRUE);
}

int CAdvertWnd::AddText(const std::string& text, const CRect& rect, int alignment, COLORREF colour,
                        const std::string& font, bool visible)
{
    return AddText(text, rect.left, rect.top, rect.right, rect.bottom, alignment, colour, CreateFontFromSpec(font),
                   visible);
}

int CAdvertWnd::AddImageNumber(const CRect& rect, int alignment, const std::string& strip, int value, bool visible)
{
    auto digits = std::make_unique<CBitmap>();
    if (HBITMAP loaded = LoadBitmapFile(strip.c_str()))
        digits->Attach(loaded);
    // The handle is read before the move empties digits. The CBitmap stays at its heap address as
    // m_strips grows, so the stored handle stays valid. A failed load still adds the number and
    // returns its key.
    const HBITMAP handle = static_cast<HBITMAP>(digits->m_hObject);
    m_strips.push_back(std::move(digits));
    return AddNumber(rect.left, rect.top, rect.right, rect.bottom, alignment, handle, value, visible);
}

LRESULT CAdvertWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        Paint(reinterpret_cast<CDC*>(wParam));
        return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CAdvertWnd::Paint(CDC* dc)
{
    const HBITMAP background = static_cast<HBITMAP>(m_background.m_hObject);
    if (!background)
        return;
    DrawBitmap(dc, 0, 0, background, 0, 0, SRCCOPY);
    for (const auto& [key, field] : m_texts) {
        if (!field.visible)
            continue;
        DrawTextTransparent(dc, CRect(field.left, field.top, field.right, field.bottom), field.format,
                            field.text.c_str(), field.colour, field.font ? CFont::FromHandle(field.font) : nullptr);
    }
    // Numbers come after texts and lie on top where they overlap. Dropping negatives here also
    // keeps a minus sign out of PaintNumber, which takes each character for a digit.
    for (const auto& [key, number] : m_numbers)
        if (number.visible && number.value >= 0)
            PaintNumber(dc, number);
}

void CAdvertWnd::PaintNumber(CDC* dc, const AdvertNumber& number)
{
    // This branch comes before the strip is measured, so "--" shows even with no strip. Here align
    // can serve as the text format, since DT_CENTER is 1 and DT_RIGHT is 2.
    if (number.value == 0) {
        CFont font;
        if (HFONT handle = CreateFontFromSpec("宋体,13,1"))
            font.Attach(handle);
        DrawTextTransparent(dc, CRect(number.left + 4, number.top + 13, number.right, number.bottom),
                            static_cast<UINT>(number.align), "--", kWhite, font.m_hObject ? &font : nullptr);
        return;
    }
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", number.value);
    const CSize strip = GetBitmapSize(number.digits);
    // A strip 200 pixels wide gives w = 20, and the digit 7 is then copied from x = 140.
    const int w = strip.cx / 10;
    const int h = strip.cy;
    int x = number.left;
    // Value 350 with w = 20 takes 60 pixels: between left 100 and right 200 it starts at 120
    // centred and at 140 right-aligned.
    if (number.align == 1)
        x = number.left + (number.right - n * w - number.left) / 2;
    else if (number.align == 2)
        x = number.right - n * w;
    if (w <= 0 || h <= 0)
        return;
    CDC source;
    source.CreateCompatibleDC(dc);
    HGDIOBJ old = source.SelectObject(number.digits);
    for (int i = 0; i < n; ++i) {
        const int d = text[i] - '0';
        DrawTransparentStretch(dc, x, number.top, w, h, &source, d * w, 0, w, h, kAdvertWndKey);
        x += w;
    }
    // The strip leaves the DC before the DC goes, because a bitmap that is still selected cannot
    // be deleted.
    source.SelectObject(old);
    source.DeleteDC();
}
