// The tip pop-up of the table window: translucent, with placed texts and images, some of which carry an action.
#include "TipDlg.h"

#include "ChatView.h"
#include "GameHelpers.h"
#include "InputDlg.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/browser/WebAddress.h"
#include "platform/win/Cursor.h"
#include "platform/win/DialogTemplate.h"

#include <cstdlib>

namespace {

// Keeps the pop-up's placed texts and images, paints them and turns pointer messages into hover,
// press and click. Both item maps draw their keys from one counter, so a single hovered key names
// either a text or an image, and -1 names none. WindowProc passes mouse messages to OnMouseMove
// and OnLButtonDown, which look through the texts before the images; a click runs an action only
// on the item that an earlier move made the hovered one. RunAction then opens a web page or posts
// a quip number to the table window, and hides the pop-up.
constexpr COLORREF kHoverColour = RGB(207, 207, 50);

bool IsWebAction(const std::string& action)
{
    // compare clips its range to the string's length, so an empty or short action such as "12" is
    // simply unequal.
    return action.compare(0, 4, "www.") == 0 || action.compare(0, 5, "http:") == 0;
}

template <typename Item> bool ItemContains(const Item& item, CPoint point)
{
    // Right and bottom edges are outside: of two items that meet at x = 100, only the one starting
    // there holds that point.
    return item.left <= point.x && point.x < item.right && item.top <= point.y && point.y < item.bottom;
}

void DrawImage(CDC* dc, const CTipDlg::TipImageItem& item)
{
    if (!item.image)
        return;
    BITMAP info{};
    CBitmap::FromHandle(item.image)->GetBitmap(&info);
    const int w = info.bmWidth, h = info.bmHeight;
    CDC source;
    source.CreateCompatibleDC(dc);
    HGDIOBJ old = source.SelectObject(item.image);
    // The image's own alpha where it has one, over all at 255.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, static_cast<BYTE>(info.bmBitsPixel == 32 ? AC_SRC_ALPHA : 0)};
    // A strip frame keeps its own size, so the item's right and bottom then serve only hit tests
    // and repainting. A strip 80 wide in state 2 is read from x = 40, 20 pixels wide.
    if (item.kind == 1)
        dc->AlphaBlend(item.left, item.top, item.right - item.left, item.bottom - item.top, &source, 0, 0, w, h, blend);
    else
        dc->AlphaBlend(item.left, item.top, w / 4, h, &source, item.state * w / 4, 0, w / 4, h, blend);
    source.SelectObject(old);
    source.DeleteDC();
}

}  // namespace

CTipDlg::CTipDlg(CWnd* parent) : CDialog(kTipTemplate, parent)
{
    DialogTemplate popup;
    popup.width = 279;  // 186 x 95 dialog units; the table window gives the real place
    popup.height = 154;
    popup.style = WS_POPUP | WS_SYSMENU;
    RegisterDialogTemplate(kTipTemplate, popup);
}

BOOL CTipDlg::Create(CWnd* parent, const std::string& colour)
{
    m_pParentWnd = parent;
    SetBkColor(colour);
    return CDialog::Create(kTipTemplate, parent);
}

BOOL CTipDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The layered style has to be on before the alpha is set, which works only on a layered
    // window; 230 of 255 is about 90 percent opaque.
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(0, 230, LWA_ALPHA);
    return TRUE;
}

void CTipDlg::SetBkColor(const std::string& colour)
{
    std::vector<std::string> parts;
    // Takes "r,g,b", such as "30,60,90"; any other number of parts gives black.
    m_background = SplitByChar(colour, ',', &parts) == 3
        ? RGB(std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()), std::atoi(parts[2].c_str()))
        : 0;
}

// Keys start again at 0, so the hovered key must go too, or it would mark a new item that gets the
// same number. The mode stays.
void CTipDlg::Clear()
{
    m_nextKey = 0;
    m_texts.clear();
    m_images.clear();
    m_hovered = -1;
}

// Adds to what is already there, so a refill needs Clear first. Three texts and then two images
// get the keys 0 to 2 and 3 to 4.
void CTipDlg::AddTexts(const std::vector<TipItem>& items)
{
    for (const TipItem& item : items) {
        TipTextItem text;
        text.text = item.text;
        text.left = item.rect.left;
        text.top = item.rect.top;
        text.right = item.rect.right;
        text.bottom = item.rect.bottom;
        text.format = static_cast<int32_t>(item.format);
        text.colour = item.colour;
        text.font = item.font;
        text.action = item.id;
        m_texts[m_nextKey++] = text;
    }
}

void CTipDlg::AddImages(const std::vector<TipImage>& images)
{
    for (const TipImage& image : images) {
        TipImageItem item;
        item.kind = image.kind;
        item.image = image.image;
        item.left = image.rect.left;
        item.top = image.rect.top;
        item.right = image.rect.right;
        item.bottom = image.rect.bottom;
        item.action = image.key;
        m_images[m_nextKey++] = item;
    }
}

CWnd* CTipDlg::Table() const
{
    return m_pParentWnd ? m_pParentWnd : GetParent();
}

// All drawing happens in the erase, which is why items are invalidated with TRUE. Texts go over
// images, in line with the hit tests that try texts first.
void CTipDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_background);
    for (const auto& [key, image] : m_images)
        DrawImage(dc, image);
    for (const auto& [key, text] : m_texts) {
        const bool hovered = key == m_hovered && !text.action.empty();
        DrawTextTransparent(dc, CRect(text.left, text.top, text.right, text.bottom), static_cast<UINT>(text.format),
                            text.text.c_str(), hovered ? kHoverColour : text.colour,
                            text.font ? CFont::FromHandle(text.font) : nullptr);
    }
    // Made again only for a new size, so setting it does not paint anew for ever.
    if (m_regionSize != client.Size()) {
        // The size is noted before SetWindowRgn, whose TRUE asks for a redraw: the erase that
        // follows finds the sizes equal.
        m_regionSize = client.Size();
        SetWindowRgn(CreateRoundedPopupRegion(client.Width(), client.Height()), TRUE);
    }
}

void CTipDlg::InvalidateItem(int32_t key)
{
    if (auto text = m_texts.find(key); text != m_texts.end()) {
        CRect rect(text->second.left, text->second.top, text->second.right, text->second.bottom);
        InvalidateRect(&rect, TRUE);
    } else if (auto image = m_images.find(key); image != m_images.end()) {
        CRect rect(image->second.left, image->second.top, image->second.right, image->second.bottom);
        InvalidateRect(&rect, TRUE);
    }
}

void CTipDlg::Unhover()
{
    if (m_hovered >= 0) {
        if (auto image = m_images.find(m_hovered); image != m_images.end())
            image->second.state = 0;
        InvalidateItem(m_hovered);
    }
    // InvalidateRect only marks the area, so the later erase already sees -1 and draws the item
    // plain.
    m_hovered = -1;
}

bool CTipDlg::OnMouseMove(CPoint point)
{
    if (m_mode == 1 || m_mode == 3) {
        // With the capture, moves keep arriving from outside the window, which is how the code
        // below notices that the pointer has left.
        SetCapture();
        if (!m_inside) {
            if (CWnd* table = Table())
                table->SendMessage(WM_TABLE_KEEP_TIP, 0, 0);
            m_inside = true;
        }
        CRect client;
        GetClientRect(&client);
        if (point.x < client.left || point.x > client.right || point.y < client.top || point.y > client.bottom) {
            ReleaseCapture();
            if (CWnd* table = Table())
                table->SendMessage(WM_TABLE_LEAVE_TIP, 0, 0);
            m_inside = false;
        }
    }
    for (const auto& [key, text] : m_texts) {
        if (!ItemContains(text, point))
            continue;
        if (key != m_hovered) {
            if (!text.action.empty())
                ::SetCursor(LoadCursor(nullptr, IDC_HAND));
            // Must come before the new key is stored: it resets the old item through m_hovered and
            // then sets that to -1.
            Unhover();
            m_hovered = key;
            InvalidateItem(key);
        }
        return true;
    }
    for (auto& [key, image] : m_images) {
        if (!ItemContains(image, point))
            continue;
        if (key != m_hovered) {
            if (!image.action.empty())
                ::SetCursor(LoadCursor(nullptr, IDC_HAND));
            Unhover();
            m_hovered = key;
            image.state = 1;
            InvalidateItem(key);
        }
        return true;
    }
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    Unhover();
    return false;
}

bool CTipDlg::OnLButtonDown(CPoint point)
{
    for (const auto& [key, text] : m_texts) {
        if (!ItemContains(text, point))
            continue;
        // RunAction takes a reference, so it gets a copy that survives even if the items are
        // cleared meanwhile.
        if (key == m_hovered)
            RunAction(std::string(text.action));
        return true;
    }
    for (auto& [key, image] : m_images) {
        if (!ItemContains(image, point))
            continue;
        if (key == m_hovered) {
            // With an empty action RunAction returns at once, and the pressed frame stays until
            // Unhover runs, for example at button-up.
            image.state = 2;
            InvalidateItem(key);
            RunAction(std::string(image.action));
        }
        return true;
    }
    Unhover();
    return false;
}

void CTipDlg::RunAction(const std::string& action)
{
    if (action.empty())
        return;
    if (IsWebAction(action)) {
        const std::string address = ChatWebAddress(action);
        OpenWebAddress(address.empty() ? action : address);
    } else {
        // The quip is posted, not sent, so the table window handles it after this click is done
        // and the pop-up hidden.
        m_mode = 3;
        if (CWnd* table = Table())
            table->PostMessage(WM_TABLE_QUIP, 4, std::atoi(action.c_str()));
    }
    Unhover();
    ReleaseCapture();
    ShowWindow(SW_HIDE);
}

// Enter and Escape only hand the focus back to the table window; the pop-up stays open.
BOOL CTipDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        if (CWnd* table = Table())
            table->SetFocus();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CTipDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // The default erase runs first, so that the pop-up's own drawing ends up on top. wParam
        // carries a CDC* here, not an HDC.
        CDialog::WindowProc(message, wParam, lParam);
        OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
        return TRUE;
    case WM_MOUSEMOVE:
        if (OnMouseMove(CPoint(lParam)))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        if (OnLButtonDown(CPoint(lParam)))
            return 0;
        break;
    case WM_LBUTTONUP:
        Unhover();
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
