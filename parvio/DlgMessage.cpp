// The table's own message box: a translucent bitmap box with a centred text and a button row.
#include "DlgMessage.h"

#include "ConfigValues.h"
#include "GameHelpers.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"

// Asks a question and hands the answer to the parent window. The constructor registers the
// template that Create uses, OnInitDialog makes the window translucent and creates the font, and
// Init and SetText supply the background, buttons, text and message type. Painting reads those
// members back while the background is erased. A click, Enter or Escape ends in OnButtonClick,
// which sends the id together with the stored type.
CDlgMessage::CDlgMessage(CWnd* parent) : CDialog(kMessageBoxTemplate, parent)
{
    DialogTemplate box;
    box.width = 412;
    box.height = 204;
    box.style = WS_POPUP | WS_SYSMENU;
    RegisterDialogTemplate(kMessageBoxTemplate, box);
}

CDlgMessage::~CDlgMessage()
{
    ReleaseButtonGroup(m_buttons);
}

BOOL CDlgMessage::Create(CWnd* parent)
{
    return CDialog::Create(kMessageBoxTemplate, parent);
}

BOOL CDlgMessage::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(0, 210, LWA_ALPHA);
    // Without a font from the text, m_font stays empty and the message is drawn with a null font
    // argument.
    if (HFONT font = CreateFontFromSpec("宋体,15,1"))
        m_font.Attach(font);
    return TRUE;
}

void CDlgMessage::Init(const std::string& bitmapName, const std::string& buttonText, const std::string& resourceFolder)
{
    m_folder = resourceFolder;
    // Deleting first empties the object for Attach; if the new bitmap fails to load, the box is
    // drawn without a background.
    m_background.DeleteObject();
    if (HBITMAP bitmap = LoadSkinBitmap(resourceFolder, bitmapName))
        m_background.Attach(bitmap);
    BuildButtonGroup(&m_buttons, 1000, buttonText, "", this, m_folder, this);
}

void CDlgMessage::SetText(const std::string& text, int type)
{
    m_text = text;
    m_type = type;
}

void CDlgMessage::OnButtonClick(int id)
{
    // Hiding comes before the send because the parent acts inside SendMessage: if its handler
    // shows the box again, a later hide would undo that.
    ShowWindow(SW_HIDE);
    if (CWnd* parent = m_pParentWnd ? m_pParentWnd : GetParent())
        parent->SendMessage(WM_TABLE_MESSAGE_BTN, static_cast<WPARAM>(id), m_type);
}

// The Escape that asked whether to leave, held a moment longer, must not answer the question.
BOOL CDlgMessage::PreTranslateMessage(MSG* msg)
{
    // KF_REPEAT is the "was already down" bit of the high word: lParam 0x40000001 gives 0x4000 and
    // is swallowed, while a first press, 0x00000001, gives 0 and goes on.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) &&
        (HIWORD(static_cast<uintptr_t>(msg->lParam)) & KF_REPEAT))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CDlgMessage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        CDC* dc = reinterpret_cast<CDC*>(wParam);
        if (m_background.m_hObject)
            DrawBitmap(dc, 0, 0, static_cast<HBITMAP>(m_background.m_hObject), 0, 0, SRCCOPY);
        if (!m_text.empty())
            DrawTextTransparent(dc, m_textRect, m_format, m_text.c_str(), RGB(83, 65, 45),
                                m_font.m_hObject ? &m_font : nullptr);
        // TRUE reports the background as erased, so the default erase does not paint over the
        // bitmap and text.
        return TRUE;
    }
    case WM_NCHITTEST:
        return PopupHitTest(this, CDialog::WindowProc(message, wParam, lParam), lParam);
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

LRESULT PopupHitTest(CWnd* wnd, LRESULT defaultHit, LPARAM point)
{
    // Only client hits are reinterpreted; borders and other non-client parts keep their default
    // answer.
    if (defaultHit != HTCLIENT)
        return defaultHit;
    CPoint at(point);
    CRect window;
    wnd->GetWindowRect(&window);
    // Both values are screen coordinates. With the window's top at 200, y = 229 gives 29 and
    // drags, while y = 230 gives 30 and stays client.
    return at.y - window.top < 30 ? HTCAPTION : HTCLIENT;
}
