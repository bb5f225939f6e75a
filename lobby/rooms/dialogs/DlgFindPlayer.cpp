// The find-player box: takes another player's nickname and shows the room's answer.
#include "DlgFindPlayer.h"

#include "controls/ResourceFolder.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/GdiHandles.h"
#include "platform/win/PaintDC.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Sends the typed nickname to the parent window and shows the answer as a line of text inside the
// box. Find passes the name on, ShowResult stores the text for the answer, and OnPaint draws it in
// the status strip. Editing the name clears that text again. The box width is shared by the
// template, the centring of the controls and the status strip.
constexpr int kBoxWidth = 197;

// Both controls start at 0, 0; OnInitDialog moves them to their places with CentreControl.
DialogTemplate FindTemplate()
{
    DialogTemplate t;
    t.width = kBoxWidth;
    t.height = 170;
    t.style = WS_POPUP;
    t.caption = "查找玩家";  // the name the desktop gives the box (its own band shows the same)
    t.controls = {
        {"Static", CDlgFindPlayer::kLabel, "输入玩家昵称", WS_VISIBLE, 0, 0, 100, 15},
        {"Edit", CDlgFindPlayer::kNameEdit, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 0, 150, 22},
    };
    return t;
}

}  // namespace

CDlgFindPlayer::CDlgFindPlayer(CWnd* parent) : CDlgBkgnd(IDD, parent)
{
    RegisterDialogTemplate(IDD, FindTemplate());
}

CDlgFindPlayer::~CDlgFindPlayer()
{
    m_closeBar.reset();
    DestroyWindow();
}

BOOL CDlgFindPlayer::OnInitDialog()
{
    CDlgBkgnd::OnInitDialog();
    const std::string folder = ResourceFolder();
    // The picture sets the size of the box and its drag strip; if it does not load, the template's
    // size stays.
    if (m_background.IsNull())
        LoadImageFile(&m_background, (folder + "FindPlayer/bkgnd.png").c_str(), true);
    if (!m_background.IsNull()) {
        m_dragRect = CRect(0, 0, m_background.GetWidth(), 27);
        MoveWindow(0, 0, m_background.GetWidth(), m_background.GetHeight());
    }
    m_font.CreateFont(12, 0, 0, 0, 100, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 48, "宋体");
    m_closeBar.reset(CreateButtonBarWithButton(
        this, this, 0, 0, kCloseButton, LoadBitmapFile((folder + "FindPlayer/cls.bmp").c_str(), 0), true, false, true));
    m_okButton.Create(this, kOkButton);
    m_okButton.SetImage((folder + "FindPlayer/ok.png").c_str());
    m_okButton.MoveWindow(60, 136, 77, 22);
    m_okButton.ShowWindow(SW_SHOW);
    m_nameEdit.SubclassDlgItem(kNameEdit, this);
    CentreControl(kLabel, 44);
    CentreControl(kNameEdit, 72);
    m_statusRect = CRect(0, 109, kBoxWidth, 129);
    return TRUE;
}

// Keeps the control's size and centres it across the box: one 150 wide goes to x (197 - 150) / 2 =
// 23. The screen rectangle serves only for width and height, so it needs no conversion to client
// coordinates.
void CDlgFindPlayer::CentreControl(int id, int y)
{
    CWnd* control = GetDlgItem(id);
    if (!control)
        return;
    CRect rect;
    control->GetWindowRect(&rect);
    control->MoveWindow((kBoxWidth - rect.Width()) / 2, y, rect.Width(), rect.Height());
}

void CDlgFindPlayer::Find()
{
    std::string name;
    GetDlgItemText(kNameEdit, name);
    if (name.empty())
        return;
    // SendMessage returns only after the parent has handled the message, so the pointer to the
    // local name stays valid that long; a receiver that keeps the name must copy it.
    if (CWnd* parent = GetParent())
        parent->SendMessage(LobbyMessage::kFindPlayer, reinterpret_cast<WPARAM>(name.c_str()), 0);
}

// A tableid of -1 means present but not seated. For a player found at a table the text stays as it
// was.
void CDlgFindPlayer::ShowResult(bool found, int32_t tableid, int32_t)
{
    if (!found)
        m_status = "房间中未找到该玩家";
    else if (tableid == -1)
        m_status = "该玩家在房间中，但未坐下。";
    InvalidateRect(&m_statusRect, TRUE);
}

// Enter searches instead of closing the box.
void CDlgFindPlayer::OnOK()
{
    Find();
}

void CDlgFindPlayer::OnButtonClick(int id)
{
    if (id != kCloseButton)
        return;
    // Emptying the edit also raises EN_CHANGE, which clears the last answer. The base OnOK is
    // called by name because this class's own only searches.
    SetDlgItemText(kNameEdit, "");
    CDlgBkgnd::OnOK();
}

void CDlgFindPlayer::OnPaint()
{
    CPaintDC dc(this);
    DrawTextTransparent(&dc, m_statusRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE, m_status.c_str(), RGB(226, 86, 1),
                        &m_font);
}

LRESULT CDlgFindPlayer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CTLCOLORSTATIC:
        // The default handling runs first, so that it cannot undo the transparent mode set next;
        // with the hollow brush, the background shows behind the label.
        Default();
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    case WM_COMMAND:
        if (LOWORD(wParam) == kOkButton && HIWORD(wParam) == BN_CLICKED) {
            Find();
            return 0;
        }
        if (LOWORD(wParam) == kNameEdit && HIWORD(wParam) == EN_CHANGE) {
            // The shown answer belonged to the previous name.
            m_status.clear();
            InvalidateRect(&m_statusRect, TRUE);
            return 0;
        }
        break;
    default:
        break;
    }
    return CDlgBkgnd::WindowProc(message, wParam, lParam);
}
