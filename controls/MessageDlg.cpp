// The lobby's own modeless message box: a face, a text, picture buttons and a count-down.
#include "MessageDlg.h"

#include "ResourceFolder.h"

#include "foundation/base/SystemUtil.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"

#include <string>

namespace {
// The name is relative to the MessageBox resource folder; the caller receives the bitmap handle.
HBITMAP LoadMessageBoxBitmap(const char* name)
{
    return LoadBitmapFile((ResourceFolder() + "MessageBox/" + name).c_str(), 0);
}
}  // namespace

CMessageDlg::CMessageDlg(CWnd* parent) : CDlgBkgnd(kTemplateId, parent)
{
    if (m_background.IsNull())
        LoadImageFile(&m_background, (ResourceFolder() + "MessageBox/MessageBox.png").c_str(), true);
    if (!m_background.IsNull()) {
        const int width = m_background.GetWidth();
        const int height = m_background.GetHeight();
        // The drag and count-down areas are derived from the picture: a strip 27 high along the
        // top, and a box of 20 x 10 against the right edge, ending 10 above the bottom. Without
        // the picture they keep their earlier values.
        m_dragRect = CRect(0, 0, width, 27);
        m_countDownRect = CRect(width - 20, height - 20, width, height - 10);
    }
}

CMessageDlg::~CMessageDlg()
{
    // The window is destroyed here, while this class's WindowProc still receives WM_DESTROY, so
    // OnDestroy can stop the timer and delete the button bars. From the base destructor this
    // override would no longer be reached.
    DestroyWindow();
}

BOOL CMessageDlg::Create(CWnd* parent)
{
    // The template's size is only a start: the background picture gives the box its size.
    DialogTemplate box;
    box.width = 400;
    box.height = 190;
    box.style = WS_POPUP;
    // The template is built in code, so it must be registered under its id before Create looks it
    // up.
    RegisterDialogTemplate(kTemplateId, box);
    if (!CDialog::Create(kTemplateId, parent))
        return FALSE;
    SetWindowText("系统提示");
    return TRUE;
}

BOOL CMessageDlg::OnInitDialog()
{
    if (m_facePicture.IsNull())
        LoadImageFile(&m_facePicture, (ResourceFolder() + "MessageBox/face.png").c_str(), true);
    m_closeBar = CreateButtonBarWithButton(this, this, 0, 0, kClose, LoadMessageBoxBitmap("cls.bmp"), true, false,
                                           true);
    m_buttonBar = CreateButtonBar(this, this, 10, 153, 10, true, true);
    if (m_buttonBar) {
        m_buttonBar->AddButton(kOk, 0, LoadMessageBoxBitmap("ok.bmp"), true);
        m_buttonBar->AddButton(kCancel, 1, LoadMessageBoxBitmap("cancel.bmp"), true);
        m_buttonBar->AddButton(kCharge, 1, LoadMessageBoxBitmap("charge.bmp"), true);
        // Starts with a lone OK in the middle; ArrangeButtons sets the layout again for each
        // message.
        m_buttonBar->MoveButton(kOk, 167, 153);
        m_buttonBar->ShowButton(kCancel, FALSE);
        m_buttonBar->ShowButton(kCharge, FALSE);
    }
    m_textFont.CreateFont(12, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 48, "宋体");
    return TRUE;
}

// Replaces whatever the box shows with a new message and returns at once; the answer arrives later
// through the sink with userValue. The sink is kept as a plain pointer, so it must outlive the
// answer. A null sink means nobody is told.
BOOL CMessageDlg::ShowMessage(const char* text, int flags, IMessageDlgSink* sink, int userValue, int countDown,
                              int countDownButton)
{
    m_sink = sink;
    m_userValue = userValue;
    // The first match wins, in the order 0x40, 0x10, 0x20. With none of them set, the face of the
    // previous message stays.
    if (flags & 0x40)
        m_face = 0;
    else if (flags & 0x10)
        m_face = 1;
    else if (flags & 0x20)
        m_face = 2;
    m_text = text ? text : "";
    if (m_buttonBar)
        ArrangeButtons(flags);
    // A count-down of an earlier message must not answer this one.
    StopCountDown();
    m_countDown = countDown;
    m_countDownButton = countDownButton;
    // Zero means no count-down. Otherwise one tick comes each second, and countDownButton is the
    // button pressed on the user's behalf at the end.
    if (countDown != 0) {
        SetTimer(kTimerId, 1000);
        m_countDownRunning = true;
    }
    // Showing a window that is already visible does not repaint it, so the new text needs its own
    // request.
    if (IsWindowVisible())
        Invalidate();
    CenterWindow(this);
    ShowWindow(SW_SHOW);
    return TRUE;
}

// 0x1 gives OK and Cancel, 0x2 gives charge and Cancel, anything else a lone OK; 0x1 wins if both
// are set. The pair stands at x = 86 and 248, and the single button at their midpoint, 167. The
// caller checks that m_buttonBar exists.
void CMessageDlg::ArrangeButtons(int flags)
{
    if (flags & 0x1) {
        m_buttonBar->MoveButton(kOk, 86, 153);
        m_buttonBar->MoveButton(kCancel, 248, 153);
        m_buttonBar->ShowButton(kOk, TRUE);
        m_buttonBar->ShowButton(kCancel, TRUE);
        m_buttonBar->ShowButton(kCharge, FALSE);
    } else if (flags & 0x2) {
        m_buttonBar->MoveButton(kCharge, 86, 153);
        m_buttonBar->MoveButton(kCancel, 248, 153);
        m_buttonBar->ShowButton(kCharge, TRUE);
        m_buttonBar->ShowButton(kCancel, TRUE);
        m_buttonBar->ShowButton(kOk, FALSE);
    } else {
        m_buttonBar->MoveButton(kOk, 167, 153);
        m_buttonBar->ShowButton(kOk, TRUE);
        m_buttonBar->ShowButton(kCancel, FALSE);
        m_buttonBar->ShowButton(kCharge, FALSE);
    }
}

// May be called repeatedly, as the timer is killed just when the flag says it runs. Clearing the
// flag also makes OnTimer ignore a late tick.
void CMessageDlg::StopCountDown()
{
    if (m_countDownRunning)
        KillTimer(kTimerId);
    m_countDownRunning = false;
}

void CMessageDlg::OnButtonClick(int id)
{
    // Hiding comes before the sink is told, because the sink may show the next message in this
    // same box, and a later hide would remove it.
    ShowWindow(SW_HIDE);
    // An answered message is over: its count-down must not answer it a second time.
    StopCountDown();
    if (!m_sink)
        return;
    // Close, OK and charge all report 1, Cancel reports 2; other ids hide the box without an
    // answer. The call to the sink stays last, so no code here runs after it and disturbs a
    // message it started.
    if (id == kClose || id == kOk || id == kCharge)
        m_sink->OnMessageResult(1, m_userValue);
    else if (id == kCancel)
        m_sink->OnMessageResult(2, m_userValue);
}

// Enter answers as OK, Escape as Cancel, and the key goes no further: passed on, the dialog's own
// Enter or Escape would hide the next message that the answer showed in this box, unread. A key
// held down since before the box showed (its repeats) answers nothing.
BOOL CMessageDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // KF_REPEAT is set when the key was already down before this message. Repeats are
        // swallowed too, since TRUE is returned either way.
        if (!(HIWORD(static_cast<uintptr_t>(msg->lParam)) & KF_REPEAT))
            OnButtonClick(msg->wParam == VK_RETURN ? kOk : kCancel);
        return TRUE;
    }
    return CDlgBkgnd::PreTranslateMessage(msg);
}

LRESULT CMessageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        // Timers with other ids go on to the base class.
        if (wParam == kTimerId) {
            OnTimer();
            return 0;
        }
        break;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return Default();
    default:
        break;
    }
    return CDlgBkgnd::WindowProc(message, wParam, lParam);
}

void CMessageDlg::OnTimer()
{
    if (!m_countDownRunning)
        return;  // a tick that was already on its way when the count-down stopped
    // A start value of 3 shows 3, 2, 1 and answers on the third tick, about three seconds after
    // the message appeared.
    --m_countDown;
    // Repaints just the number's area, so the rest of the box does not flicker.
    InvalidateRect(&m_countDownRect);
    if (m_countDown > 0)
        return;
    StopCountDown();
    // Goes the same way as a click, so the box hides and the sink hears the same result.
    OnButtonClick(m_countDownButton);
}

void CMessageDlg::OnPaint()
{
    CPaintDC dc(this);
    if (!m_facePicture.IsNull()) {
        // The picture holds three faces side by side: at a width of 150 each is 50 wide, and
        // m_face 2 is copied from x = 100.
        const int w3 = m_facePicture.GetWidth() / 3;
        const int height = m_facePicture.GetHeight();
        m_facePicture.AlphaBlend(&dc, 59, 53, w3, height, m_face * w3, 0, w3, height, 0xFF, AC_SRC_OVER);
    }
    CFont* oldFont = dc.SelectObject(&m_textFont);
    // The text must be measured with its own font selected, or the width would belong to the DC's
    // default font.
    const CSize extent = dc.GetTextExtent(m_text);
    dc.SelectObject(oldFont);
    // Text that fits the width is drawn as a single line; wider text is wrapped at words.
    const UINT format = extent.cx > m_textRect.Width() ? DT_WORDBREAK : DT_WORDBREAK | DT_SINGLELINE;
    DrawTextTransparent(&dc, m_textRect, format, m_text.c_str(), RGB(0, 0, 0), &m_textFont);
    if (m_countDownRunning) {
        const std::string number = std::to_string(m_countDown);
        DrawTextTransparent(&dc, m_countDownRect, DT_SINGLELINE | DT_VCENTER, number.c_str(), RGB(0, 0, 0),
                            &m_textFont);
    }
}

// Undoes OnInitDialog and the timer while the window handle is still valid. The pointers are
// cleared because ShowMessage tests m_buttonBar, and the font is deleted so that a later Create
// can make it afresh. The face picture stays loaded for reuse.
void CMessageDlg::OnDestroy()
{
    StopCountDown();
    delete m_closeBar;
    m_closeBar = nullptr;
    delete m_buttonBar;
    m_buttonBar = nullptr;
    m_textFont.DeleteObject();
}
