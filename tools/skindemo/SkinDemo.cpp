// The skin demo: a skinned main-frame dialog with its controls and a message box over it, shot to a PNG.
#include "controls/AnimProgressCtrl.h"
#include "controls/ButtonBar.h"
#include "controls/EditEx.h"
#include "controls/MessageDlg.h"
#include "controls/ResourceFolder.h"
#include "controls/MainFrameDialog.h"
#include "controls/PageCtrlEx.h"

#include "foundation/base/SystemUtil.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/GdiHandles.h"
#include "platform/win/WinApp.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {
// Builds a skinned dialog with button bars, tabs, a progress bar and an edit box, shows a message
// box, and writes both windows into one PNG without user input. Creating the dialog leads to
// OnInitDialog, which loads the skin and lays out the controls; Ask then shows the box, and
// PaintWindow draws each window into the shared image. The program folder is set before the dialog
// exists, because the pictures are loaded during its creation. The exit code is 2 for wrong
// arguments, 1 for a failed dialog or file, and 0 on success.
class CDemoDialog : public CMainFrameDialog, public IButtonClickSink, public IMessageDlgSink {
public:
    CDemoDialog() : CMainFrameDialog(0, nullptr), m_box(this) { m_canMaximize = false; }
    ~CDemoDialog() override
    {
        // These pointers stay null when the skin does not load, and deleting null does nothing.
        delete m_closeBar;
        delete m_bar;
        delete m_progress;
    }

    BOOL OnInitDialog() override
    {
        // Names CSkinDialog explicitly, so any OnInitDialog of CMainFrameDialog itself is passed
        // over.
        CSkinDialog::OnInitDialog();
        if (!LoadSkin(0)) {
            std::fprintf(stderr, "skindemo: the skin did not load from %s\n", ResourceFolder().c_str());
            // Leaves before any control is made; main checks IsSkinLoaded besides the result of
            // Create.
            OnCancel();
            return TRUE;
        }
        SetFrameSize(kMinWidth, kMinHeight);  // the smallest a main frame may be
        // Id 1000 is the one OnButtonClick acts on; the buttons 2000 to 4000 of the other bar have
        // no effect.
        m_closeBar = CreateButtonBarWithButton(this, this, 0, 0, 1000, Load("sys-dcls.bmp"), true, false, true);
        m_bar = CreateButtonBar(this, this, 20, 20, 10, false, false);
        m_bar->AddButton(2000, 0, Load("MessageBox/ok.bmp"), true);
        m_bar->AddButton(3000, 1, Load("MessageBox/cancel.bmp"), true);
        m_bar->AddButton(4000, 2, Load("MessageBox/charge.bmp"), true);
        m_bar->EnableButton(4000, FALSE);
        m_tabs.Create(this, CRect(3, 38, kMinWidth - 3, 66), 101, Load("pagetab.bmp"), 0xFDB355, RGB(0x7F, 0xA9, 0xD8));
        m_tabs.AddPage("房间列表", this, -1, false, true, 0);
        // The tab gets the address of m_edit here, although the edit window is created only
        // further down; the same holds for m_box.
        m_tabs.AddPage("比赛报名", &m_edit, -1, false, true, 0);
        m_tabs.AddPage("游戏规则", &m_box, -1, false, true, 0);
        m_tabs.SetCurSel(0, true);
        m_tabs.ShowWindow(SW_SHOW);
        m_progress = new CAnimProgressCtrl;
        const std::string match = ResourceFolder() + "Match/";
        m_progress->SetBackImage((match + "progress_bk.png").c_str());
        m_progress->SetFillImage((match + "progress_barhead.png").c_str());
        m_progress->SetFillOffset(4, 3);
        m_progress->SetThumbImage((match + "progress_bar.png").c_str());
        m_progress->SetThumbOffset(13, 3);
        m_progress->Create(this);
        m_progress->MoveTo(24, 362);
        m_progress->SetStep(1000);
        m_progress->SetRange(0, 100);
        // On the range 0 to 100 this stands for 62 percent.
        m_progress->SetPos(62);
        // SendMessage returns only after the message was handled, so the bar gets one timer tick
        // without waiting for a real timer.
        m_progress->SendMessage(WM_TIMER, 1000, 0);
        m_edit.Create(WS_VISIBLE, CRect(40, 84, 300, 108), this, 100);
        m_edit.SetTextColor(RGB(200, 0, 0));
        m_edit.SetWindowText("请输入昵称");
        SetTitle("游戏大厅 - 皮肤演示");
        m_box.Create(this);
        return TRUE;
    }
    void OnButtonClick(int id) override
    {
        if (id == 1000)
            OnCancel();
    }
    void OnMessageResult(int, int) override {}

    void Ask()
    {
        m_box.ShowMessage("您的游戏币不足，是否前往充值？充值后即可继续游戏。", 0x20 | 0x2, this, 1, 9, 3000);
    }
    CMessageDlg& Box() { return m_box; }

private:
    // The joined path is a temporary that lives until the call ends, so its c_str is valid just
    // that long.
    static HBITMAP Load(const char* name) { return LoadBitmapFile((ResourceFolder() + name).c_str(), 0); }

    IButtonBar* m_closeBar = nullptr;
    IButtonBar* m_bar = nullptr;
    CEditEx m_edit;
    CPageCtrlEx m_tabs;
    CAnimProgressCtrl* m_progress = nullptr;
    CMessageDlg m_box;
};

// The window as the screen would show it: only the pixels of its window region.
void PaintWindow(QPainter& painter, const CWnd& wnd, QPoint at)
{
    // grab renders the widget itself, so other windows on the screen do not show in the picture.
    QImage shot = wnd.GetWidget()->grab().toImage();
    // GetWindowRgn fills a region that already exists, hence the empty one. ERROR means there is
    // no region to copy, and the whole rectangle is drawn.
    HRGN region = CreateRegionHandle(QRegion());
    if (wnd.GetWindowRgn(region) != ERROR)
        painter.setClipRegion(region->region.translated(at));
    ::DeleteObject(region);
    painter.drawImage(at, shot);
    // The painter is shared, so a clip left on would also cut the next window if that has no
    // region of its own.
    painter.setClipping(false);
}
}  // namespace

// skindemo <program folder> <png to write>
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: skindemo <program folder> <png to write>\n");
        return 2;
    }
    // Qt needs the application object before any widget; declared first, it is also destroyed
    // after the dialog.
    QApplication app(argc, argv);
    WinLayerInit();
    SetModulePath(argv[1]);
    CDemoDialog dialog;
    if (!dialog.Create(0, nullptr) || !dialog.IsSkinLoaded())
        return 1;
    dialog.ShowWindow(SW_SHOW);
    dialog.Ask();
    // Handles the pending events once in place of an event loop, so the program goes on by itself.
    QApplication::processEvents();

    CRect frame, box;
    dialog.GetWindowRect(&frame);
    dialog.Box().GetWindowRect(&box);
    // Leaves 20 pixels on each side. A box 300 wide over a frame 800 wide starts at x = 20 + 250 =
    // 270.
    QImage shot(frame.Width() + 40, frame.Height() + 40, QImage::Format_RGB32);
    shot.fill(QColor(0x50, 0x50, 0x58));
    QPainter painter(&shot);
    PaintWindow(painter, dialog, QPoint(20, 20));
    // The box centred over the dialog, as it would stand over its owner.
    PaintWindow(painter, dialog.Box(),
                QPoint(20 + (frame.Width() - box.Width()) / 2, 20 + (frame.Height() - box.Height()) / 2));
    painter.end();
    if (!shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "skindemo: cannot write %s\n", argv[2]);
        return 1;
    }
    dialog.DestroyWindow();
    return 0;
}
