// The system-control stand-ins: reflection to the child first, owner-drawn buttons and statics,
// check and radio buttons, statics that notify, the edit's limit in GBK bytes, input-method text.
#include "tests/fixtures/TestCanvas.h"
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/Brush.h"
#include "platform/win/Button.h"
#include "platform/win/Edit.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Static.h"

#include <QBackingStore>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// A parent whose own default handling records what reached it.
class CParentWnd : public CRecorderWnd {
public:
    // A message gets this far only when nobody took it before, so an empty list after a send shows
    // that the child's answer ended the handling.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        reachedDefault.push_back(message);
        return CRecorderWnd::DefWindowProc(message, wParam, lParam);
    }
    std::vector<UINT> reachedDefault;
};

// A child that takes its reflected notifications when told to.
class CReflectChild : public CWnd {
public:
    // Returning TRUE ends the handling, and *result becomes what the sender gets back. 77 is a
    // value the test can recognise there. FALSE leaves the message to the parent.
    BOOL OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT* result) override
    {
        seen.push_back(message);
        if (!take)
            return FALSE;
        *result = 77;
        return TRUE;
    }
    std::vector<UINT> seen;
    bool take = true;
};

// Paints itself in one flat colour and keeps the state flags of its latest draw, so a test can
// tell from a pixel and a flag that DrawItem ran and what it was told.
class COwnerDrawButton : public CButton {
public:
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        ++draws;
        lastState = item->itemState;
        item->hDC->FillSolidRect(&item->rcItem, RGB(200, 0, 0));
    }
    int draws = 0;
    UINT lastState = 0;
};

// Reduces the logged WM_COMMAND messages to pairs of control id, from the low word, and
// notification code, from the high word.
std::vector<std::pair<int, int>> Commands(const CRecorderWnd& wnd)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& e : wnd.Only({WM_COMMAND}))
        out.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
    return out;
}

// A parent painted with a picture colour that answers WM_CTLCOLORSTATIC with a chosen brush.
class CPictureParent : public CRecorderWnd {
public:
    // The same colour as in the WM_PAINT branch, written as 0xRRGGBB for comparing with image
    // pixels. A COLORREF has its bytes in the other order, so the two are spelled separately and
    // have to be changed together.
    static constexpr QRgb kPicture = 0xC81E1E;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Reports the background as erased, so that the picture comes from WM_PAINT alone.
        if (message == WM_ERASEBKGND)
            return TRUE;
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            // The fill has a fixed size, so a test window must not be larger than 400 x 300 if its
            // picture is to cover it.
            dc.FillSolidRect(0, 0, 400, 300, RGB(0xC8, 0x1E, 0x1E));
            return 0;
        }
        if (message == WM_CTLCOLORSTATIC)
            return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(*brush));
        return CRecorderWnd::WindowProc(message, wParam, lParam);
    }
    // Not owned, and dereferenced whenever a child asks for its colours, so it must be set before
    // the window is created and must outlive the painting.
    CBrush* brush = nullptr;
};

// The parent with its children as shown, once any control that turned see-through has been
// painted again.
QImage Shot(CWnd& parent)
{
    // The first grab makes each control ask for its brush, the pumping serves the repaints that
    // follow from the answer, and only the second grab is the picture to check.
    parent.GetWidget()->grab();
    PumpFor(30);
    return parent.GetWidget()->grab().toImage();
}

void CommitText(QWidget* target, const QString& text)
{
    // Acts as an input method that finishes a composition in one step. sendEvent delivers before
    // it returns, so the event can live on the stack and the caller can read the result at once.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}
}  // namespace

TEST_F(WinTest, ReflectedNotificationsReachTheChildFirstAndFallBackToTheParent)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 200, 200), WS_VISIBLE));
    CReflectChild child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 40));
    // The id 40 matches the child's. It is repeated in each structure because a reflected message
    // has to lead back to that child.
    NMHDR header{child.m_hWnd, 40, 5};
    // The device context is null, which is enough here because the child only records the message
    // and draws nothing.
    DRAWITEMSTRUCT draw{ODT_BUTTON, 40, 0, ODA_DRAWENTIRE, 0, child.m_hWnd, nullptr, {0, 0, 20, 20}, 0};
    MEASUREITEMSTRUCT measure{ODT_LISTBOX, 40, 0, 0, 0, 0};
    const LPARAM self = reinterpret_cast<LPARAM>(child.m_hWnd);
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The messages name the child in different ways: by a handle in lParam for command, colour and
    // scroll, by a handle inside the structure for notify and draw, and by the id alone for
    // measure, whose structure has no window handle.
    const Case cases[] = {
        {"command", WM_COMMAND, MAKEWPARAM(40, BN_CLICKED), self},
        {"notify", WM_NOTIFY, 40, reinterpret_cast<LPARAM>(&header)},
        {"colour", WM_CTLCOLORSTATIC, 0, self},
        {"draw", WM_DRAWITEM, 40, reinterpret_cast<LPARAM>(&draw)},
        {"measure", WM_MEASUREITEM, 40, reinterpret_cast<LPARAM>(&measure)},
        {"scroll", WM_VSCROLL, SB_LINEDOWN, self},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same message is sent twice, once taken and once declined. Taken, its result is 77
        // and the parent's default sees nothing; declined, the default sees it exactly once.
        // Either way the child is asked once.
        for (bool take : {true, false}) {
            child.take = take;
            child.seen.clear();
            parent.reachedDefault.clear();
            const LRESULT result = parent.SendMessage(c.message, c.wParam, c.lParam);
            EXPECT_EQ(child.seen, std::vector<UINT>{c.message});
            if (take) {
                EXPECT_EQ(result, 77);
                EXPECT_TRUE(parent.reachedDefault.empty());
            } else {
                EXPECT_EQ(parent.reachedDefault, std::vector<UINT>{c.message});
            }
        }
    }
    // The window's own bars (no control in lParam) are not reflected.
    child.seen.clear();
    parent.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_TRUE(child.seen.empty());
}

TEST_F(WinTest, OwnerDrawnButtonIsDrawnThroughItsParentsDrawItem)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 200, 200), WS_VISIBLE));
    COwnerDrawButton button;
    ASSERT_TRUE(button.Create("x", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 40), &parent, 50));
    const QImage shot = button.GetWidget()->grab().toImage();  // paints
    // At least one draw, not exactly one, since a visible button may also have been painted before
    // the grab.
    ASSERT_GE(button.draws, 1);
    auto draws = parent.Only({WM_DRAWITEM});
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().wParam, 50u);
    // (5, 5) lies inside the 50 x 30 button. Red 200 is 0xC8, so the fill from DrawItem reads as
    // 0xC80000 once the alpha byte is masked off.
    EXPECT_EQ(shot.pixel(5, 5) & 0xFFFFFF, 0xC80000u);
    button.EnableWindow(FALSE);
    // A new grab forces another draw, because lastState holds only what the latest DrawItem
    // received.
    button.GetWidget()->grab();
    EXPECT_TRUE(button.lastState & ODS_DISABLED);
}

TEST_F(WinTest, CheckBoxesAndRadioButtonsKeepTheirStateAndNotify)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 200, 200), WS_VISIBLE));
    CButton check, plainCheck, r1, r2, outside;
    ASSERT_TRUE(check.Create("auto", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 80, 20), &parent, 1));
    ASSERT_TRUE(plainCheck.Create("plain", WS_VISIBLE | BS_CHECKBOX, CRect(0, 20, 80, 40), &parent, 2));
    // WS_GROUP starts a group that runs until the next control with that style, so r1 and r2
    // belong together and the radio button created after them starts its own group. The creation
    // order matters.
    ASSERT_TRUE(r1.Create("r1", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, CRect(0, 40, 80, 60), &parent, 3));
    ASSERT_TRUE(r2.Create("r2", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 60, 80, 80), &parent, 4));
    ASSERT_TRUE(outside.Create("r3", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, CRect(0, 80, 80, 100), &parent, 5));
    // Checked in advance, so that a click on r1 or r2 that cleared buttons beyond its group would
    // be noticed.
    outside.SetCheck(BST_CHECKED);
    // The button to click and the state each control must have after it.
    struct Case {
        CButton* button;
        int check, plain, one, two;
    };
    // The cases build on each other and must stay in this order: the first click checks the
    // automatic box, the second clears it, and choosing r2 clears the r1 chosen just before.
    const Case cases[] = {
        {&check, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {&check, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {&plainCheck, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},  // the parent decides
        {&r1, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED},
        {&r2, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->GetDlgCtrlID());
        parent.log.clear();
        // A real click: press and release inside.
        SendMouse(c.button->GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
        SendMouse(c.button->GetWidget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(5, 5));
        // The log is emptied before each click, so this demands exactly one BN_CLICKED per click
        // and no other command, also from r1 when r2 takes the check away from it.
        EXPECT_EQ(Commands(parent), (std::vector<std::pair<int, int>>{{c.button->GetDlgCtrlID(), BN_CLICKED}}));
        EXPECT_EQ(check.GetCheck(), c.check);
        EXPECT_EQ(plainCheck.GetCheck(), c.plain);
        EXPECT_EQ(r1.GetCheck(), c.one);
        EXPECT_EQ(r2.GetCheck(), c.two);
        EXPECT_EQ(outside.GetCheck(), BST_CHECKED);  // another group
    }
    EXPECT_EQ(r2.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(WinTest, AHollowBrushLeavesTheParentsPictureUnderStaticsLinksRadiosAndGroupBoxes)
{
    // A stock object belongs to the system, so the test only wraps the handle and deletes nothing.
    CBrush* hollow = CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)));
    CBrush white(RGB(255, 255, 255));
    const struct {
        const char* name;
        CBrush* brush;
        QRgb under;  // beside the text, inside each control
    } cases[] = {{"hollow", hollow, CPictureParent::kPicture}, {"white", &white, 0xFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPictureParent parent;
        // Set before CreateTop, since the children ask for this brush as soon as they are painted.
        parent.brush = c.brush;
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 400, 300), WS_VISIBLE));
        CStatic label, link;
        CButton radio, check;
        ASSERT_TRUE(label.Create("标签", WS_VISIBLE, CRect(10, 10, 200, 30), &parent, 1));
        ASSERT_TRUE(link.Create("链接", WS_VISIBLE | SS_NOTIFY, CRect(10, 40, 200, 60), &parent, 2));
        ASSERT_TRUE(radio.Create("单选", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 70, 200, 90), &parent, 3));
        ASSERT_TRUE(check.Create("复选", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 100, 200, 120), &parent, 4));
        const QImage shot = Shot(parent);
        // The controls run from column 10 to 200, so column 190 is inside them but beyond their
        // short texts. The rows are the middles of the four controls.
        for (int y : {20, 50, 80, 110})
            EXPECT_EQ(shot.pixel(190, y) & 0xFFFFFF, c.under) << "row " << y;
    }
    // A group box shows the parent inside its frame, whatever the brush.
    CPictureParent parent;
    // White is the brush that would show if the group box filled itself with it. The picture's
    // colour in the middle proves that it does not.
    parent.brush = &white;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 400, 300), WS_VISIBLE));
    CButton group;
    ASSERT_TRUE(group.Create("分组", WS_VISIBLE | BS_GROUPBOX, CRect(10, 10, 200, 150), &parent, 5));
    const QImage shot = Shot(parent);
    EXPECT_EQ(shot.pixel(100, 80) & 0xFFFFFF, CPictureParent::kPicture);
    // Column 10 is the left edge of the group box, and row 80 is far below its title, so this
    // pixel is on the frame.
    EXPECT_EQ(shot.pixel(10, 80) & 0xFFFFFF, 0xACA899u);  // the frame's shadow line
}

// The first paint decides that a control is see-through: that frame already shows the parent's
// picture around its text, not black until a later paint.
TEST_F(WinTest, AHollowBrushShowsTheParentsPictureUnderTheControlInTheFirstFrame)
{
    CPictureParent parent;
    parent.brush = CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)));
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 400, 300), WS_VISIBLE));
    CStatic label, link;
    CButton radio;
    ASSERT_TRUE(label.Create("标签", WS_VISIBLE, CRect(10, 10, 200, 30), &parent, 1));
    ASSERT_TRUE(link.Create("链接", WS_VISIBLE | SS_NOTIFY, CRect(10, 40, 200, 60), &parent, 2));
    ASSERT_TRUE(radio.Create("单选", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 70, 200, 90), &parent, 3));
    // One turn of the event loop: the window's exposure is painted into its backing store, and the
    // repaint the see-through controls ask for is not served yet.
    QCoreApplication::processEvents();
    // The backing store is read instead of calling grab, because a grab would paint the controls
    // again and hide what the first frame looked like.
    QBackingStore* store = parent.GetWidget()->backingStore();
    // The cast below is valid only when the store paints into a QImage, so the device type is
    // checked first.
    ASSERT_TRUE(store && store->paintDevice() && store->paintDevice()->devType() == QInternal::Image);
    // A reference to the live store and not a copy, so no events may be processed before the
    // pixels are read.
    const QImage& first = *static_cast<QImage*>(store->paintDevice());
    for (int y : {20, 50, 80})
        EXPECT_EQ(first.pixel(190, y) & 0xFFFFFF, CPictureParent::kPicture) << "row " << y;
}

TEST_F(WinTest, RadioButtonsAreRoundThreeStateBoxesShowIndeterminateAndTheFocusIsFramed)
{
    CPictureParent parent;
    CBrush white(RGB(255, 255, 255));
    // The white brush gives the controls a known background; the pixel checks below count what is
    // not white as drawn.
    parent.brush = &white;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 400, 300), WS_VISIBLE));
    CButton radio, box, three;
    ASSERT_TRUE(radio.Create("单选", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 0, 120, 20), &parent, 1));
    ASSERT_TRUE(box.Create("复选", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 30, 120, 50), &parent, 2));
    ASSERT_TRUE(three.Create("三态", WS_VISIBLE | BS_AUTO3STATE, CRect(0, 60, 120, 80), &parent, 3));
    // Paints one control by itself, so the coordinates below are the button's own.
    auto shot = [](CButton& button) { return button.GetWidget()->grab().toImage(); };
    // The mark is 13 x 13, vertically centred: its corner is the frame for a box only.
    EXPECT_EQ(shot(radio).pixel(0, 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(shot(box).pixel(0, 3) & 0xFFFFFF, 0xFFFFFFu);
    // Indeterminate only where there are three states; elsewhere it means checked.
    const QRgb empty = shot(three).pixel(6, 9) & 0xFFFFFF;
    three.SetCheck(BST_INDETERMINATE);
    EXPECT_EQ(three.GetCheck(), BST_INDETERMINATE);
    const QRgb grey = shot(three).pixel(6, 9) & 0xFFFFFF;
    three.SetCheck(BST_CHECKED);
    const QRgb ticked = shot(three).pixel(6, 9) & 0xFFFFFF;
    EXPECT_NE(grey, empty);
    EXPECT_NE(grey, ticked);
    box.SetCheck(BST_INDETERMINATE);
    // An automatic check box with two states has no indeterminate one, so the value set is stored
    // as checked.
    EXPECT_EQ(box.GetCheck(), BST_CHECKED);
    // The focused button frames its label: the column left of the text gets dots.
    auto dotsLeftOfLabel = [&](CButton& button) {
        const QImage image = shot(button);
        int dots = 0;
        for (int y = 0; y < image.height(); ++y)
            dots += (image.pixel(16, y) & 0xFFFFFF) != 0xFFFFFFu;
        return dots;
    };
    // The count without focus must be 0; otherwise the dots found after SetFocus could be part of
    // the mark or the text.
    EXPECT_EQ(dotsLeftOfLabel(radio), 0);
    radio.SetFocus();
    EXPECT_GT(dotsLeftOfLabel(radio), 2);
}

TEST_F(WinTest, StaticIsTransparentToTheMouseUnlessItNotifies)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 200, 200), WS_VISIBLE));
    CStatic quiet, notify;
    ASSERT_TRUE(quiet.Create("quiet", WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 60));
    ASSERT_TRUE(notify.Create("notify", WS_VISIBLE | SS_NOTIFY, CRect(0, 30, 80, 50), &parent, 61));
    // Without SS_NOTIFY the press on the static goes through to the parent, which logs a button
    // message and no command.
    SendMouse(quiet.GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 1u);
    EXPECT_TRUE(Commands(parent).empty());
    SendMouse(notify.GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    // The log is not cleared between the two presses, so a count that stays at 1 means the
    // notifying static kept its press and sent STN_CLICKED instead.
    EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(Commands(parent), (std::vector<std::pair<int, int>>{{61, STN_CLICKED}}));
    // Its colours come from the parent.
    notify.GetWidget()->grab();
    // At least one, because the parent may have been asked during earlier paints too.
    EXPECT_GE(parent.Count(WM_CTLCOLORSTATIC), 1u);
}

TEST_F(WinTest, EditLimitCountsGbkBytesForTypedPastedAndComposedText)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 200), WS_VISIBLE));
    struct Case {
        const char* name;
        DWORD style;
    };
    // Both kinds of edit go through the same steps, so the byte limit has to hold with and without
    // ES_MULTILINE.
    for (const Case& c : {Case{"one line", 0u}, Case{"multi-line", static_cast<DWORD>(ES_MULTILINE)}}) {
        SCOPED_TRACE(c.name);
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_VISIBLE | c.style, CRect(0, 0, 200, 60), &parent, 70));
        edit.LimitText(5);
        EXPECT_EQ(edit.GetLimitText(), 5u);
        // Keys and composed text go to the inner input widget, not to the edit's outer one.
        QWidget* input = edit.GetInputWidget();
        QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(input, &a);
        // Composed text: "中" fits (3 bytes), "文" would make 5... and "字" no longer fits.
        parent.log.clear();
        // The three characters arrive in one commit of 6 bytes. With the typed letter that would
        // be 7, so the commit is cut and not refused as a whole.
        CommitText(input, QString::fromUtf8(u8"中文字"));
        std::string text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, "a中文");
        // The length is in bytes as well: one letter and two characters of 2 bytes make 5, not 3.
        EXPECT_EQ(edit.GetWindowTextLength(), 5);
        // The code is searched for instead of comparing the whole list, so other notifications
        // from the edit may stand beside EN_MAXTEXT.
        auto commands = Commands(parent);
        EXPECT_NE(std::find(commands.begin(), commands.end(), std::make_pair(70, static_cast<int>(EN_MAXTEXT))),
                  commands.end());
        // Nothing more fits, not even one byte.
        QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
        QApplication::sendEvent(input, &b);
        edit.GetWindowText(text);
        EXPECT_EQ(text, "a中文");
        // A selection replaced by pasted text: cut at the last whole character.
        edit.SetSel(1, -1);
        edit.ReplaceSel("一二三");
        edit.GetWindowText(text);
        EXPECT_EQ(text, "a一二");
        // Setting the text from the program is not limited, as with the system's edit.
        edit.SetWindowText("长长的文字");
        edit.GetWindowText(text);
        EXPECT_EQ(text, "长长的文字");
    }
}

TEST_F(WinTest, AnEditsBorderAndClientEdgeShowAroundItsInput)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 200), WS_VISIBLE));
    // The inset is the thickness of the frame on each side. With a 1-pixel border (1, 1) is
    // already the white input, while with the 2-pixel client edge it is the inner, darker line.
    const struct {
        const char* name;
        DWORD style, exStyle;
        int inset;
        QRgb corner, inside;  // the pixels at (0, 0) and (1, 1)
    } cases[] = {
        {"border", WS_BORDER, 0, 1, 0x000000, 0xFFFFFF},
        {"client edge", 0, WS_EX_CLIENTEDGE, 2, 0xA0A0A0, 0x696969},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEdit edit;
        ASSERT_TRUE(edit.CreateEx(c.exStyle, "Edit", "文字", WS_CHILD | WS_VISIBLE | c.style, CRect(10, 10, 110, 32),
                                  &parent, 80));
        // The rectangle is 100 x 22, so the input is 98 x 20 inside the border and 96 x 18 inside
        // the client edge.
        EXPECT_EQ(edit.GetInputWidget()->geometry(), QRect(c.inset, c.inset, 100 - 2 * c.inset, 22 - 2 * c.inset));
        const QImage shot = edit.GetWidget()->grab().toImage();
        EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, c.corner);
        // The middle of the top row has the corner's colour, so the line runs along the edge and
        // is not just a dot in the corner.
        EXPECT_EQ(shot.pixel(50, 0) & 0xFFFFFF, c.corner);
        EXPECT_EQ(shot.pixel(1, 1) & 0xFFFFFF, c.inside);
        std::string text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, "文字");
        // Resizing keeps the input inside the frame.
        edit.MoveWindow(10, 10, 150, 40);
        EXPECT_EQ(edit.GetInputWidget()->geometry(), QRect(c.inset, c.inset, 150 - 2 * c.inset, 40 - 2 * c.inset));
    }
}

TEST_F(WinTest, ComposedTextReachesAnOwnerPaintedWindowAsGbkCharacters)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 100, 100), WS_VISIBLE));
    // Qt sends input-method events only to widgets with this attribute, so a window that paints
    // itself must have it for composed text to arrive.
    EXPECT_TRUE(wnd.GetWidget()->testAttribute(Qt::WA_InputMethodEnabled));
    CommitText(wnd.GetWidget(), QString::fromUtf8(u8"中a"));
    auto chars = wnd.Only({WM_CHAR});
    // The expected bytes come from a narrow literal, so the test depends on such literals being
    // compiled as GBK. The character then gives two WM_CHAR messages and the letter one, three in
    // all.
    const std::string gbk = "中a";
    ASSERT_EQ(chars.size(), gbk.size());
    // Each byte goes through unsigned char first, because the bytes of a GBK character can be
    // above 127 and a signed char would widen to a negative number that matches no wParam.
    for (size_t i = 0; i < gbk.size(); ++i)
        EXPECT_EQ(chars[i].wParam, static_cast<unsigned char>(gbk[i]));
}
