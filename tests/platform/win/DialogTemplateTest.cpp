// Dialog templates with their controls in dialog units, binding controls to objects, and the
// dialog-item helpers.
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/Button.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Dialog.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"

#include <QLineEdit>

namespace {
// Both tests register their template under this id, each before it creates its dialog.
constexpr UINT kTemplate = 960;

// Ten controls, one line each, in dialog units of 宋体 9.
DialogTemplate TenControls()
{
    DialogTemplate dialog{200, 120, WS_POPUP, "十个控件"};
    // With this flag the positions and sizes are scaled by the font's measures, so the font and
    // its size below decide the place of each control in pixels.
    dialog.dialogUnits = true;
    dialog.font = "宋体";
    dialog.fontPoints = 9;
    // Each line gives class, id, text, style, x, y, width, height and, for 107 only, an extended
    // style. The order of the lines matters, because it is the Tab order and it bounds the radio
    // group that 105 opens.
    dialog.controls = {
        {"Static", 100, "账号：", SS_LEFT | WS_VISIBLE, 7, 9, 40, 8},
        {"Edit", 101, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 50, 7, 100, 12},
        {"Static", 102, "问题：", SS_LEFT | WS_VISIBLE, 7, 25, 40, 8},
        {"ComboBox", 103, "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 50, 23, 100, 80},
        {"Button", 104, "性别", BS_GROUPBOX | WS_VISIBLE, 7, 40, 150, 30},
        {"Button", 105, "女", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 15, 52, 40, 10},
        {"Button", 106, "男", BS_AUTORADIOBUTTON | WS_VISIBLE, 60, 52, 40, 10},
        {"Edit", 107, "签名", ES_MULTILINE | WS_TABSTOP | WS_VISIBLE, 7, 75, 150, 20, WS_EX_CLIENTEDGE},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 90, 100, 50, 14},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 145, 100, 50, 14},
    };
    return dialog;
}

// Binds two of the ten controls to members and counts how many controls exist when initialisation
// starts.
class CTemplateDialog : public CDialog {
public:
    CTemplateDialog() : CDialog(kTemplate) {}
    // Counts before calling the base class, so nothing the base does can add to the number. Each
    // comparison adds 1 for a control that is found and 0 for one that is not.
    BOOL OnInitDialog() override
    {
        for (const DialogControl& control : TenControls().controls)
            madeBeforeInit += GetDlgItem(control.id) != nullptr;
        return CDialog::OnInitDialog();
    }
    // Ties each member to the window the template has made, so the member and GetDlgItem speak to
    // the same control.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 101, account);
        DDX_Control(dx, 103, question);
    }
    int madeBeforeInit = 0;
    CEdit account;
    CComboBox question;
};
}  // namespace

TEST_F(WinTest, ATemplateMakesItsControlsInOrderInDialogUnitsBeforeInitDialog)
{
    RegisterDialogTemplate(kTemplate, TenControls());
    CTemplateDialog dialog;
    ASSERT_TRUE(dialog.Create(kTemplate, nullptr));
    EXPECT_EQ(dialog.madeBeforeInit, 10);
    // 宋体 9 is 12 pixels high; a dialog unit is an eighth of that down and a quarter of the
    // letters' average width across.
    CRect unit(0, 0, 4, 8);
    // 4 by 8 units are exactly one base width and one base height, so the mapped rectangle shows
    // the base units themselves.
    dialog.MapDialogRect(&unit);
    EXPECT_EQ(unit.Height(), 12);
    // The width depends on the installed font's letters, so only a lower bound is checked.
    EXPECT_GT(unit.Width(), 4);
    // Templates give a size but MapDialogRect wants edges: 7, 9, 40, 8 goes in as the rectangle 7,
    // 9, 47, 17.
    auto mapped = [&](int x, int y, int cx, int cy) {
        CRect r(x, y, x + cx, y + cy);
        dialog.MapDialogRect(&r);
        return r;
    };
    CRect client;
    dialog.GetClientRect(&client);
    // The template's size is that of the client area, without any frame.
    EXPECT_EQ(client.Size(), mapped(0, 0, 200, 120).Size());
    for (const DialogControl& control : TenControls().controls) {
        SCOPED_TRACE(control.id);
        CWnd* item = dialog.GetDlgItem(control.id);
        ASSERT_NE(item, nullptr);
        CRect place;
        item->GetWindowRect(&place);
        // GetWindowRect answers in screen coordinates, while the template counts from the dialog's
        // client corner.
        dialog.ScreenToClient(&place);
        const CRect expected = mapped(control.x, control.y, control.cx, control.cy);
        EXPECT_EQ(place.TopLeft(), expected.TopLeft());
        EXPECT_EQ(place.Width(), expected.Width());
        // The template height of a combo box is that of the box with its list dropped. Here 80
        // units become 80 * 12 / 8 = 120 pixels, and the closed box's own height is not compared.
        if (control.className == "ComboBox") {
            CRect dropped;
            item->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            EXPECT_EQ(dropped.Height(), expected.Height());
        } else {
            EXPECT_EQ(place.Height(), expected.Height());
        }
        // Handles are compared, so the control must use the dialog's very font and not one that
        // merely looks alike.
        EXPECT_EQ(item->GetFont()->GetSafeHandle(), dialog.GetFont()->GetSafeHandle());
        std::string text;
        if (control.className != "ComboBox") {
            item->GetWindowText(text);
            EXPECT_EQ(text, control.text);
        }
    }
    // DoDataExchange binds nothing to 107, yet its handle leads to a CEdit in the permanent map.
    EXPECT_NE(dynamic_cast<CEdit*>(CWnd::FromHandlePermanent(dialog.GetDlgItem(107)->m_hWnd)), nullptr);
    EXPECT_TRUE(dialog.GetDlgItem(107)->GetExStyle() & WS_EX_CLIENTEDGE);
    // The tab order is the template's order.
    std::vector<int> order;
    // The search wraps round at the end, so the walk stops when the first id comes up again. The
    // limit of ten ends it even if that id never returns.
    for (CWnd* at = dialog.GetNextDlgTabItem(nullptr); at && order.size() < 10; at = dialog.GetNextDlgTabItem(at)) {
        if (!order.empty() && at->GetDlgCtrlID() == order.front())
            break;
        order.push_back(at->GetDlgCtrlID());
    }
    // The labels, the group box and radio button 106 have no WS_TABSTOP and are left out.
    EXPECT_EQ(order, (std::vector<int>{101, 103, 105, 107, IDOK, IDCANCEL}));
    // The bound objects drive the template's controls.
    ASSERT_EQ(dialog.account.m_hWnd, dialog.GetDlgItem(101)->m_hWnd);
    // The limit counts bytes, and each of these characters takes two in GBK. Of the three inserted
    // below, two fit into the 4 bytes.
    dialog.account.LimitText(4);
    dialog.account.SetWindowText("");
    dialog.account.GetLineEdit()->insert(QString::fromUtf8(u8"账号名"));
    std::string account;
    dialog.GetDlgItemText(101, account);
    EXPECT_EQ(account, "账号");
    EXPECT_EQ(dialog.question.AddString("您父亲的名字？"), 0);
    EXPECT_EQ(dialog.question.SetCurSel(0), 0);
    std::string question;
    dialog.GetDlgItemText(103, question);
    EXPECT_EQ(question, "您父亲的名字？");
    dialog.DestroyWindow();
    // Destroying the dialog also clears the handle in the bound member, which lives on with the
    // dialog object.
    EXPECT_EQ(dialog.account.m_hWnd, nullptr);
}

TEST_F(WinTest, DialogItemHelpersReachTheControlsByTheirIds)
{
    RegisterDialogTemplate(kTemplate, TenControls());
    CDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Create(kTemplate, nullptr));
    dialog.SetDlgItemText(100, "用户名：");
    char label[32];
    // The count is in bytes without the closing zero: four characters of two bytes each make 8.
    EXPECT_EQ(dialog.GetDlgItemText(100, label, sizeof(label)), 8);
    EXPECT_STREQ(label, "用户名：");
    // For an id that does not exist the buffer is emptied, so the label read just before is no
    // longer in it.
    EXPECT_EQ(GetDlgItemText(dialog.m_hWnd, 999, label, sizeof(label)), 0);
    EXPECT_STREQ(label, "");
    // Leading spaces are skipped and reading stops at the first character that is no digit, so "
    // 42元" gives 42. A minus sign fails when unsigned is asked for. 2147483648 is one too many for
    // a signed value, while 4294967295 is the largest unsigned one.
    const struct {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    } numbers[] = {
        {"  42元", TRUE, 42, TRUE},
        {"-17", TRUE, static_cast<UINT>(-17), TRUE},
        {"+8", TRUE, 8, TRUE},
        {"-17", FALSE, 0, FALSE},
        {"abc", TRUE, 0, FALSE},
        {"", TRUE, 0, FALSE},
        {"2147483648", TRUE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"99999999999", FALSE, 0, FALSE},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        dialog.SetDlgItemText(101, n.text);
        // 2 is neither TRUE nor FALSE, so a call that leaves the flag alone is noticed.
        BOOL translated = 2;
        EXPECT_EQ(dialog.GetDlgItemInt(101, &translated, n.isSigned), n.value);
        EXPECT_EQ(translated, n.translated);
    }
    // The value travels as an unsigned number, 4294967291, and the TRUE is what makes it print as
    // -5.
    dialog.SetDlgItemInt(101, static_cast<UINT>(-5), TRUE);
    dialog.GetDlgItemText(101, label, sizeof(label));
    EXPECT_STREQ(label, "-5");
    // 4000000000 does not fit a signed int, so it prints right only when taken as unsigned.
    SetDlgItemInt(dialog.m_hWnd, 101, 4000000000u, FALSE);
    dialog.GetDlgItemText(101, label, sizeof(label));
    EXPECT_STREQ(label, "4000000000");
    // Buttons: checks and a radio group.
    dialog.CheckDlgButton(106, BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(106), static_cast<UINT>(BST_CHECKED));
    // Button 106 was checked just above. Checking 105 within the range 105 to 106 has to clear it.
    dialog.CheckRadioButton(105, 106, 105);
    EXPECT_EQ(IsDlgButtonChecked(dialog.m_hWnd, 105), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog.m_hWnd, 106), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(dialog.SendDlgItemMessage(103, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("一")), 0);
    EXPECT_EQ(SendDlgItemMessage(dialog.m_hWnd, 103, CB_GETCOUNT, 0, 0), 1);
    // A missing control answers 0, which looks the same as an empty list.
    EXPECT_EQ(dialog.SendDlgItemMessage(999, CB_GETCOUNT), 0);
    EXPECT_EQ(GetDlgItem(dialog.m_hWnd, 104), dialog.GetDlgItem(104)->m_hWnd);
    EXPECT_FALSE(CheckDlgButton(dialog.m_hWnd, 999, BST_CHECKED));
}
