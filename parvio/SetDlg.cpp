// The game client's settings dialog: on/off options of the game drawn as check-box pictures.
#include "SetDlg.h"

#include <cerrno>

#include "ConfigValues.h"
#include "DlgMessage.h"
#include "GameHelpers.h"
#include "PopupRegion.h"
#include "foundation/base/Log.h"
#include "foundation/config/IniReader.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Font.h"

// Holds each option twice: the tick on screen in m_options, which a click flips, and the accepted
// value in m_saved, which GetOption reports. Button 1000 copies the ticks to the accepted values,
// writes them to the options file and tells the parent; button 1001 copies them back the other
// way. Both only hide the dialog, so its state lasts until the next showing. Init has to load the
// check picture first, as its size decides where boxes are painted and clicked.
CSetDlg::CSetDlg(CWnd* parent) : CDialog(kSetDlgTemplate, parent)
{
    DialogTemplate box;
    box.style = WS_POPUP | WS_SYSMENU;
    // The base class got only the template's id, so the template must be registered before Create
    // asks for it.
    RegisterDialogTemplate(kSetDlgTemplate, box);
}

CSetDlg::~CSetDlg()
{
    // The options own their fonts from AddOption on.
    for (auto& [key, option] : m_options)
        if (option.font)
            ::DeleteObject(option.font);
    ReleaseButtonGroup(m_buttons);
    m_buttons = nullptr;
    m_options.clear();
    m_saved.clear();
}

BOOL CSetDlg::Create(CWnd* parent)
{
    return CDialog::Create(kSetDlgTemplate, parent);
}

BOOL CSetDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The alpha can only be set on a window that already has the layered style; 210 of 255 is
    // about 82 percent opaque.
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(0, 210, LWA_ALPHA);
    return TRUE;
}

void CSetDlg::Init(const std::string& bkgbmp, const std::string& buttons, const std::string& chance,
                   const std::string& resPath)
{
    m_resPath = resPath;
    if (HBITMAP background = LoadSkinBitmap(m_resPath, bkgbmp))
        m_bkgnd.Attach(background);
    BuildButtonGroup(&m_buttons, 1000, buttons, "", this, m_resPath, this);
    if (HBITMAP check = LoadSkinBitmap(m_resPath, chance))
        m_check.Attach(check);
    const CSize size = GetBitmapSize(static_cast<HBITMAP>(m_check.m_hObject));
    // The full width of a picture with two states side by side; one box is half of it.
    m_checkWidth = size.cx;
    m_checkHeight = size.cy;
}

void CSetDlg::AddOption(const std::string& key, const std::string& text, const RECT& rect, int format, COLORREF colour,
                        HFONT font, bool checked)
{
    SetOption& option = m_options[key];
    // A replaced font is deleted, but not when the same handle comes again, since the option goes
    // on using it.
    if (option.font && option.font != font)
        ::DeleteObject(option.font);
    option.text = text;
    option.rect = rect;
    option.format = static_cast<UINT>(format);
    option.colour = colour;
    option.font = font;
    option.checked = checked;
    // Tick and accepted value start equal, so Revert has nothing to undo until a click.
    m_saved[key] = checked;
}

// A tick not yet confirmed with button 1000 is not seen here, and an unknown key counts as off.
bool CSetDlg::GetOption(const std::string& key) const
{
    auto it = m_saved.find(key);
    return it != m_saved.end() && it->second;
}

void CSetDlg::AddCheckBox(const std::string& key, const std::string& caption, const CRect& rect, UINT format,
                          COLORREF colour, const std::string& font, bool ticked)
{
    AddOption(key, caption, rect, static_cast<int>(format), colour, CreateFontFromSpec(font), ticked);
}

void CSetDlg::OnButtonClick(int id)
{
    ShowWindow(SW_HIDE);
    if (id == 1000)
        Store();
    else if (id == 1001)
        Revert();
}

void CSetDlg::Store()
{
    CIniReader file(m_optionsFile);
    file.ReadFile();
    int failure = 0;  // the errno value of the first option that could not be stored
    for (auto& [key, saved] : m_saved) {
        auto option = m_options.find(key);
        // The new value holds from here on, even if writing it to the file fails below.
        if (option != m_options.end())
            saved = option->second.checked;
        // Cleared so that an older error is not reported as this one's; EIO is used when a failure
        // sets no errno.
        errno = 0;
        if (m_optionsFile.empty() || !file.WriteValue("config", key, saved ? "1" : "0")) {
            if (failure == 0)
                failure = errno != 0 ? errno : EIO;
            LogFormat(LOG_ERROR, "CSetDlg: cannot store the option %s in %s", key.c_str(), m_optionsFile.c_str());
        }
    }
    // The last argument is 0 when all options were stored, otherwise the error of the first that
    // was not.
    if (CWnd* parent = m_pParentWnd ? m_pParentWnd : GetParent())
        parent->SendMessage(WM_TABLE_SETTINGS, 1000, failure);
}

// Asks for no redraw, as OnButtonClick has already hidden the dialog.
void CSetDlg::Revert()
{
    for (auto& [key, option] : m_options) {
        auto saved = m_saved.find(key);
        if (saved != m_saved.end())
            option.checked = saved->second;
    }
}

// The box ends 5 pixels left of the text and is centred on its height. A 40 x 20 picture and a
// text at left 100, top 50, bottom 80 give x 75 to 95 and y 55 to 75.
CRect CSetDlg::CheckRect(const SetOption& option) const
{
    const int left = option.rect.left - m_checkWidth / 2 - 5;
    const int top = option.rect.top - (m_checkHeight - (option.rect.bottom - option.rect.top)) / 2;
    return CRect(left, top, option.rect.left - 5, top + m_checkHeight);
}

LRESULT CSetDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        Paint(reinterpret_cast<CDC*>(wParam));
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_NCHITTEST:
        return PopupHitTest(this, CDialog::WindowProc(message, wParam, lParam), lParam);
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CSetDlg::Paint(CDC* dc)
{
    if (m_bkgnd.m_hObject)
        DrawBitmap(dc, 0, 0, static_cast<HBITMAP>(m_bkgnd.m_hObject), 0, 0, SRCCOPY);
    for (const auto& [key, option] : m_options) {
        if (m_check.m_hObject) {
            const CRect box = CheckRect(option);
            // The right half of the picture is the ticked state, the left half the empty one.
            DrawBitmapPart(dc, box.left, box.top, m_checkWidth / 2, m_checkHeight,
                           static_cast<HBITMAP>(m_check.m_hObject), option.checked ? m_checkWidth / 2 : 0, 0, SRCCOPY);
        }
        DrawTextTransparent(dc, option.rect, option.format, option.text.c_str(), option.colour,
                            option.font ? CFont::FromHandle(option.font) : nullptr);
    }
    SetRoundRegion(this, 5, 5);
}

void CSetDlg::OnLButtonDown(int x, int y)
{
    for (auto& [key, option] : m_options) {
        const CRect box = CheckRect(option);
        // Only the box reacts, not the caption beside it.
        if (box.left <= x && x < box.right && box.top <= y && y < box.bottom) {
            option.checked = !option.checked;
            // The erase flag matters, since the options are drawn in WM_ERASEBKGND.
            InvalidateRect(&box, TRUE);
            return;
        }
    }
}
