// Dialogs: the modal loop, EndDialog, the dialog manager's Enter and Escape, modeless use.
#include "tools/testkit/WinTestApp.h"

#include "foundation/base/MessageBoxHook.h"
#include "platform/win/ColorDialog.h"
#include "platform/win/Dialog.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messaging.h"
#include "platform/win/WindowHost.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {
// Counts its initialisations and can end itself during them, before any loop has started.
class CTestDialog : public CDialog {
public:
    explicit CTestDialog(UINT id = 901) : CDialog(id) {}
    // The base class is not called, so nothing but the test's own switch acts here.
    BOOL OnInitDialog() override
    {
        ++inits;
        if (endAtInit)
            EndDialog(55);
        return TRUE;
    }
    int inits = 0;
    bool endAtInit = false;
};

// Sends the press alone, without a release and straight to the widget, whether or not it has the
// focus.
void PressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}
}  // namespace

TEST_F(WinTest, DoModalRunsUntilEndDialogAndReturnsItsResult)
{
    RegisterDialogTemplate(901, DialogTemplate{120, 80, WS_POPUP, "对话框"});
    CTestDialog dialog;
    // DoModal blocks, so whatever has to happen during it is queued beforehand. The timer fires
    // from inside the dialog's own loop.
    QTimer::singleShot(20, [&] {
        EXPECT_TRUE(dialog.IsWindowVisible());
        dialog.EndDialog(33);
    });
    EXPECT_EQ(dialog.DoModal(), 33);
    EXPECT_EQ(dialog.inits, 1);
    // The window is destroyed by the time DoModal returns, while the C++ object stays usable.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(WinTest, DoModalDisablesTheOwnerWhileItRuns)
{
    CRecorderWnd owner;
    ASSERT_TRUE(owner.CreateTop(CRect(0, 0, 300, 300), WS_VISIBLE));
    CDialog dialog(902, &owner);
    // Starts as true, so the check below also fails if the timer never ran.
    bool ownerEnabledInside = true;
    QTimer::singleShot(10, [&] {
        ownerEnabledInside = owner.IsWindowEnabled() != FALSE;
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(WinTest, DialogEndedDuringInitReturnsWithoutALoop)
{
    // No timer is set here to end the dialog, so the 55 has to be noticed without one.
    CTestDialog dialog;
    dialog.endAtInit = true;
    EXPECT_EQ(dialog.DoModal(), 55);
}

TEST_F(WinTest, EnterGivesOkAndEscapeGivesCancel)
{
    // Each key gets a dialog of its own, because the first key ends the one it is sent to.
    for (auto [key, expected] : {std::pair{Qt::Key_Return, IDOK}, std::pair{Qt::Key_Escape, IDCANCEL}}) {
        CTestDialog dialog;
        // The key is copied by name into the capture, since before C++20 a lambda cannot capture a
        // structured binding directly.
        QTimer::singleShot(10, [&, key = key] { PressKey(dialog.GetWidget(), key); });
        EXPECT_EQ(dialog.DoModal(), expected);
    }
}

TEST_F(WinTest, ModelessDialogHidesOnEndDialog)
{
    RegisterDialogTemplate(903, DialogTemplate{100, 60, WS_POPUP | WS_VISIBLE, ""});
    CTestDialog dialog(903);
    ASSERT_TRUE(dialog.Create(903, nullptr));
    EXPECT_EQ(dialog.inits, 1);
    // WS_VISIBLE in the template shows the dialog at creation; ShowWindow is not called.
    EXPECT_TRUE(dialog.IsWindowVisible());
    PressKey(dialog.GetWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.IsWindowVisible());
    // Ending a modeless dialog only hides it. Its window stays until someone destroys it.
    EXPECT_TRUE(IsWindow(dialog.m_hWnd));
    CRect rect;
    dialog.GetClientRect(&rect);
    // The template does not set dialogUnits, so 100 by 60 are pixels of the client area.
    EXPECT_EQ(rect, CRect(0, 0, 100, 60));
}

TEST_F(WinTest, MessageBoxOverrideSeesTheBoxAndAnswers)
{
    std::string shown, caption;
    UINT type = 0;
    // The override writes to this test's local variables, so it has to be removed before they go
    // out of scope, as the last line does.
    SetMessageBoxOverride([&](HWND, const std::string& t, const std::string& c, UINT ty) {
        shown = t;
        caption = c;
        type = ty;
        return IDCANCEL;
    });
    EXPECT_EQ(MessageBox(nullptr, "文件损坏", nullptr, MB_OKCANCEL | MB_ICONERROR), IDCANCEL);
    EXPECT_EQ(shown, std::string("文件损坏"));
    // A null caption is replaced by this default one.
    EXPECT_EQ(caption, std::string("错误"));
    EXPECT_EQ(type, MB_OKCANCEL | MB_ICONERROR);
    // The foundation's message box is the layer's.
    ShowMessageBoxA("配置", "标题");
    EXPECT_EQ(shown, std::string("配置"));
    EXPECT_EQ(caption, std::string("标题"));
    // This call takes no type, so the box gets a single OK button and the error icon.
    EXPECT_EQ(type, MB_OK | MB_ICONERROR);
    SetMessageBoxOverride(nullptr);
}

TEST_F(WinTest, ModalDialogTakesInputWhileItsOwnerIsDisabled)
{
    CRecorderWnd owner;
    ASSERT_TRUE(owner.CreateTop(CRect(0, 0, 300, 300), WS_VISIBLE));
    CDialog withOwner(904, &owner);
    bool dialogEnabled = false;
    QTimer::singleShot(10, [&] {
        // The layer's flag and the Qt widget's are both read, because a disabled Qt widget ignores
        // the keys sent to it.
        dialogEnabled = withOwner.IsWindowEnabled() && withOwner.GetWidget()->isEnabled();
        PressKey(withOwner.GetWidget(), Qt::Key_Escape);
    });
    QObject limitScope;  // the limit goes with the test
    // The scope object is the timer's context, so its destruction cancels the timer. Without that
    // a late shot would reach a dialog that is already gone. The -7 differs from the expected
    // result, so a hang becomes a failure.
    QTimer::singleShot(5000, &limitScope, [&] { withOwner.EndDialog(-7); });  // a limit, should not be needed
    EXPECT_EQ(withOwner.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialogEnabled);
}

// A dialog run from a script's handler, inside the script's application-modal window, whose
// OnInitDialog shows it: modal from its first showing, and never hidden while it runs (a window
// hidden and shown again at once can be left unmapped by a busy window manager).
TEST_F(WinTest, ADialogRunInsideAnApplicationModalWindowIsModalFromItsFirstShowing)
{
    // It is a QObject as well as a dialog so that it can be the event filter of its own window.
    struct ShowingDialog : CDialog, QObject {
        ShowingDialog() : CDialog(901) {}
        BOOL OnInitDialog() override
        {
            // Showing and modality belong to the top-level widget, so that one is watched. The
            // filter goes in before ShowWindow, or the first Show event would be missed.
            GetWidget()->window()->installEventFilter(this);
            ShowWindow(SW_SHOW);
            return TRUE;
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                modalAtShow.push_back(static_cast<QWidget*>(watched)->isModal());
            hides += event->type() == QEvent::Hide;
            // The events are only watched; false lets them go on to the widget.
            return false;
        }
        std::vector<bool> modalAtShow;
        int hides = 0;
    };
    RegisterDialogTemplate(901, DialogTemplate{120, 80, WS_POPUP, "对话框"});
    QWidget script;
    script.setWindowModality(Qt::ApplicationModal);
    // This window is modal before the dialog exists. Qt then blocks the input of other windows, so
    // the dialog must become modal itself to be usable.
    script.show();
    ShowingDialog dialog;
    bool tookTheInput = false;
    // Starts at -1, so a timer that never ran cannot pass for a dialog that was never hidden.
    int hidesWhileRunning = -1;
    QTimer::singleShot(20, [&] {
        tookTheInput = QApplication::activeModalWidget() == dialog.GetWidget()->window();
        // The number is copied while the dialog still runs, because ending it may hide the window
        // as well.
        hidesWhileRunning = dialog.hides;
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(tookTheInput);
    EXPECT_EQ(hidesWhileRunning, 0);
    // A single entry means the window was shown exactly once, and was modal at that moment.
    EXPECT_EQ(dialog.modalAtShow, std::vector<bool>{true});
    // With the dialog gone, the script's window is the active modal one again.
    EXPECT_EQ(QApplication::activeModalWidget(), &script);
}

TEST_F(WinTest, DestroyingTheOwnerEndsAModalDialog)
{
    auto owner = std::make_unique<CRecorderWnd>();
    ASSERT_TRUE(owner->CreateTop(CRect(0, 0, 300, 300), WS_VISIBLE));
    CDialog dialog(905, owner.get());
    // The owner's window goes while the dialog's loop is running. Nobody calls EndDialog, so the
    // loop has to end by itself, with IDCANCEL.
    QTimer::singleShot(10, [&] { owner->DestroyWindow(); });
    QObject limitScope;  // the limit goes with the test
    QTimer::singleShot(5000, &limitScope, [&] { dialog.EndDialog(-7); });  // a limit, should not be needed
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(WinTest, AKeyTakenByTheDialogManagerMakesNoCharacter)
{
    RegisterDialogTemplate(906, DialogTemplate{100, 60, WS_POPUP | WS_VISIBLE, ""});
    struct RecordingDialog : CTestDialog {
        RecordingDialog() : CTestDialog(906) {}
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_CHAR)
                chars.push_back(wParam);
            return CDialog::WindowProc(message, wParam, lParam);
        }
        // Leaves out the base class, so the dialog is still open when the letter follows the
        // Enter.
        void OnOK() override { ++oks; }
        std::vector<WPARAM> chars;
        int oks = 0;
    } dialog;
    ASSERT_TRUE(dialog.Create(906, nullptr));
    // The event carries the text of the key, so it would make a WM_CHAR of its own if the dialog
    // manager did not take it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(dialog.GetWidget(), &enter);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(dialog.GetWidget(), &letter);
    EXPECT_EQ(dialog.oks, 1);
    // The x is no key of the dialog manager and comes through; the Enter left no trace in the
    // list.
    EXPECT_EQ(dialog.chars, std::vector<WPARAM>{'x'});
}

TEST_F(WinTest, SystemMessageBoxButtonsSpeakChinese)
{
    const struct {
        UINT type;
        std::vector<QString> captions;
    } cases[] = {
        {MB_OK, {QString::fromUtf8(u8"确定")}},
        {MB_OKCANCEL, {QString::fromUtf8(u8"确定"), QString::fromUtf8(u8"取消")}},
        {MB_YESNO, {QString::fromUtf8(u8"是"), QString::fromUtf8(u8"否")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<QString> shown;
        QTimer poll;
        // MessageBox blocks, so the timer looks for the box from inside its loop and reads the
        // buttons there.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Either the box is not up yet, or its captions were read on an earlier tick and must
            // not be added twice.
            if (!box || !shown.empty())
                return;
            for (QAbstractButton* button : box->buttons())
                shown.push_back(button->text());
            // The click comes after the captions are read, since it closes the box and lets
            // MessageBox return.
            box->buttons().front()->click();
        });
        poll.start(5);
        MessageBox(nullptr, "问题", "标题", c.type);
        poll.stop();
        // Both lists are sorted, so only the set of captions counts and not the order in which Qt
        // lists the buttons.
        std::sort(shown.begin(), shown.end());
        std::vector<QString> expected = c.captions;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(WinTest, MessageBoxGoesWithItsDestroyedOwnerUnconfirmed)
{
    // While the box shows, a worker closes its owner: the box goes with the owner's window and
    // nothing is taken as confirmed.
    for (auto [type, expected] :
         {std::pair{UINT{MB_OK}, IDOK}, std::pair{UINT{MB_OKCANCEL}, IDCANCEL}, std::pair{UINT{MB_YESNO}, IDNO}}) {
        CRecorderWnd owner;
        ASSERT_TRUE(owner.CreateTop(CRect(0, 0, 300, 300), WS_VISIBLE));
        const HWND ownerHwnd = owner.m_hWnd;
        std::thread closer;
        bool limitHit = false;
        // The limit lets the test fail with limitHit set instead of hanging when the box does not
        // close.
        EventDeadline limit(20000);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // A thread that has been started stays joinable until it is joined, so later ticks do
            // not start a second one. The message is handled on the owner's thread, which is
            // inside the box's loop at that time.
            if (!closer.joinable())
                closer = std::thread([ownerHwnd] { SendMessage(ownerHwnd, WM_CLOSE); });
            if (limit.Passed()) {  // a limit, should not be needed
                limitHit = true;
                box->buttons().front()->click();
            }
        });
        poll.start(5);
        // A box with only an OK button has no other answer to give, so it returns IDOK. The others
        // return their refusing answer, IDCANCEL or IDNO.
        EXPECT_EQ(MessageBox(ownerHwnd, "等待", "标题", type), expected);
        poll.stop();
        ASSERT_TRUE(closer.joinable());
        // A std::thread destroyed while still joinable ends the whole program, so the worker is
        // joined in each round.
        closer.join();
        EXPECT_FALSE(limitHit);
        EXPECT_FALSE(IsWindow(ownerHwnd));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(WinTest, AWindowClosedInsideALoopItsOwnInputOpenedOutlivesTheHandler)
{
    // The window's input handler opens a modal loop; a worker closes the window (or its top-level
    // parent) meanwhile. The loop ends, with the window or after it, and the handler returns into
    // a widget that is still there; it goes once the input's event has returned.
    enum class Loop { OwnedBox, UnownedBox, DialogOfTheParent };
    // Key arrives as one WM_KEYDOWN. Composed is text committed by an input method and arrives as
    // WM_CHAR, one for each byte.
    enum class Input { Key, Composed };
    const struct {
        const char* name;
        bool child;  // the window is a child of a top-level window
        Loop loop;
        bool closeTheParent;  // the worker closes the top-level parent, not the window
        Input input;
    } cases[] = {
        {"box owned by the window", false, Loop::OwnedBox, false, Input::Key},
        {"box with no owner", false, Loop::UnownedBox, false, Input::Key},
        {"dialog owned by the child's top-level parent", true, Loop::DialogOfTheParent, false, Input::Key},
        {"box with no owner, the child's parent closed", true, Loop::UnownedBox, true, Input::Key},
        {"box owned by the window, from the first byte of a composed character", false, Loop::OwnedBox, false,
         Input::Composed},
    };
    RegisterDialogTemplate(907, DialogTemplate{120, 80, WS_POPUP, "inner"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorderWnd top;
        ASSERT_TRUE(top.CreateTop(CRect(0, 0, 300, 300), WS_VISIBLE));
        CRecorderWnd child;
        if (c.child) {
            ASSERT_TRUE(child.CreateChild(&top, 1, CRect(10, 10, 100, 100)));
        }
        CRecorderWnd& window = c.child ? child : top;
        // The window that gets the input and the one the worker closes differ when the parent is
        // closed: then the child has the handler and its parent gets WM_CLOSE.
        const HWND closed = c.closeTheParent ? top.m_hWnd : window.m_hWnd;
        // A QPointer becomes null when its widget is deleted, so the test can ask whether the
        // widget still lives without touching freed memory.
        QPointer<QWidget> widget = window.GetWidget();
        QPointer<QWidget> topWidget = top.GetWidget();
        const UINT trigger = c.input == Input::Key ? WM_KEYDOWN : WM_CHAR;
        bool opened = false;
        bool aliveAfterTheLoop = false;
        std::function<void()> endLoop;  // for a loop the close leaves running
        // The message is taken from the window's own input event, so the whole modal loop runs
        // nested inside that event.
        window.handler = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            // The composed character brings a second WM_CHAR for its second byte. The flag keeps
            // that one from opening another box.
            if (message != trigger || opened)
                return std::nullopt;
            opened = true;
            if (c.loop == Loop::DialogOfTheParent) {
                CDialog dialog(907, &window);
                // Holds a reference to the local dialog, so it must not be called once this block
                // is left. It is cleared right after the loop.
                endLoop = [&dialog] { dialog.EndDialog(IDCANCEL); };
                dialog.DoModal();
            } else {
                if (c.loop == Loop::UnownedBox)
                    endLoop = [] {
                        // With no owner to close it, the box is found as the active modal widget
                        // and answered by a click.
                        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                            box->buttons().front()->click();
                    };
                MessageBox(c.loop == Loop::OwnedBox ? window.m_hWnd : nullptr, "等待", "标题", MB_OKCANCEL);
            }
            endLoop = nullptr;
            // Read while the handler is still running: neither widget may have been deleted under
            // it, whichever window was closed.
            aliveAfterTheLoop = !widget.isNull() && !topWidget.isNull();
            return 0;
        };
        std::thread closer;
        bool limitHit = false;
        EventDeadline limit(20000);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The close must come while the loop runs, so the worker is not started before that.
            if (!IsModalLoopRunning())
                return;
            if (!closer.joinable())
                closer = std::thread([closed] { SendMessage(closed, WM_CLOSE); });
            if (QWidget* modal = QApplication::activeModalWidget(); modal && limit.Passed()) {
                limitHit = true;  // a limit, should not be needed
                modal->close();
            } else if (!IsWindow(closed) && endLoop) {
                // Reached only when the window is gone and its loop still runs. The function is
                // taken out before it is called, so a later tick cannot call it again.
                std::exchange(endLoop, nullptr)();
            }
        });
        poll.start(5);
        if (c.input == Input::Key) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            // Returns only after the handler and the modal loop inside it have ended, with the
            // poll timer firing in the meantime.
            QApplication::sendEvent(widget, &press);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromUtf8(u8"中"));  // two GBK bytes
            QApplication::sendEvent(widget, &commit);
        }
        poll.stop();
        ASSERT_TRUE(closer.joinable());
        closer.join();
        EXPECT_FALSE(limitHit);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(aliveAfterTheLoop);
        EXPECT_FALSE(IsWindow(closed));
        // The widget is deleted only after the input event has returned, so events are run until
        // the pointer turns null. With the parent closed, it is the parent's widget that is
        // watched.
        EXPECT_TRUE(PumpUntil([&] { return c.closeTheParent ? topWidget.isNull() : widget.isNull(); }));
    }
}

TEST_F(WinTest, DialogDeletedInsideItsOwnModalLoopEndsTheLoopAndEnablesTheOwner)
{
    CRecorderWnd owner;
    ASSERT_TRUE(owner.CreateTop(CRect(0, 0, 300, 300), WS_VISIBLE));
    RegisterDialogTemplate(903, DialogTemplate{120, 80, WS_POPUP, "deleted"});
    // Made with new because it is deleted from inside its own DoModal.
    auto* dialog = new CDialog(903, &owner);
    QTimer::singleShot(10, [&] {
        // The result is set first and the object deleted at once, so the loop finds the dialog
        // already gone. The 41 must still reach the caller without the deleted object being read.
        dialog->EndDialog(41);
        delete dialog;  // before the loop has looked at EndDialog
    });
    EXPECT_EQ(dialog->DoModal(), 41);
    // The owner was disabled for the modal run and has to be enabled again even though the dialog
    // died early.
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(WinTest, WorkerSendThatDestroysTheOwnerAndDeletesTheDialogLeavesDoModalClean)
{
    auto* owner = new CRecorderWnd;
    ASSERT_TRUE(owner->CreateTop(CRect(0, 0, 300, 300), WS_VISIBLE));
    RegisterDialogTemplate(903, DialogTemplate{120, 80, WS_POPUP, "deleted"});
    auto* dialog = new CDialog(903, owner);
    // Runs on the owner's thread, inside the dialog's loop, when the worker's message is taken in.
    // The owner's window goes first, then the dialog object whose DoModal is still on the stack.
    owner->handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER + 5)
            return std::nullopt;
        owner->DestroyWindow();
        delete dialog;
        return 1;
    };
    const HWND ownerHwnd = owner->m_hWnd;
    LRESULT answer = 0;
    std::thread worker;
    // The worker starts from a timer, so its message arrives when the modal loop is already
    // running.
    QTimer::singleShot(10, [&] { worker = std::thread([&] { answer = ::SendMessage(ownerHwnd, WM_USER + 5); }); });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    // Joined before the answer is read, since the worker writes that variable.
    worker.join();
    // The sender still gets the handler's return value, although the window it sent to was
    // destroyed while answering.
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(IsWindow(ownerHwnd));
    delete owner;
}

TEST_F(WinTest, TheColourDialogGivesTheChosenColourOnOkOnly)
{
    // Clicks on a swatch choose its colour; Enter takes it, Escape leaves the first one.
    auto run = [](CColorDialog& dialog, int swatch, Qt::Key key) {
        QTimer::singleShot(10, [&dialog, swatch, key] {
            // The swatch's place is asked from the dialog class, so the test does not depend on
            // the layout in pixels.
            const CRect at = CColorDialog::SwatchRect(swatch);
            // The last button argument is what is held down: the left button at the press, none at
            // the release.
            SendMouse(dialog.GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                      QPoint(at.CenterPoint().x, at.CenterPoint().y));
            SendMouse(dialog.GetWidget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                      QPoint(at.CenterPoint().x, at.CenterPoint().y));
            PressKey(dialog.GetWidget(), key);
        });
        return dialog.DoModal();
    };
    CColorDialog chosen(RGB(1, 2, 3));
    // Swatches count from 0, so number 8 as the start of the second row means eight to a row.
    EXPECT_EQ(run(chosen, 8, Qt::Key_Return), IDOK);  // the second row begins with red
    EXPECT_EQ(chosen.GetColor(), RGB(255, 0, 0));
    CColorDialog left(RGB(1, 2, 3));
    EXPECT_EQ(run(left, 8, Qt::Key_Escape), IDCANCEL);
    // The swatch was clicked here too, but without Enter the colour given at the start remains.
    EXPECT_EQ(left.GetColor(), RGB(1, 2, 3));
    // The caller's custom colours are offered after the basic ones.
    COLORREF custom[16] = {};
    custom[2] = RGB(10, 20, 30);
    // CC_RGBINIT makes the given colour, black, the starting choice. The result comes back in the
    // same field, so black there would mean that nothing was chosen.
    CHOOSECOLOR choose{sizeof(CHOOSECOLOR), nullptr, nullptr, RGB(0, 0, 0), custom, CC_RGBINIT, 0, nullptr, nullptr};
    QTimer::singleShot(10, [] {
        // ChooseColor makes its dialog itself and the test has no object for it, so the window is
        // looked up among the visible top-level ones by its title.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* host = dynamic_cast<CWindowHost*>(widget); host && host->isVisible() && host->m_text == "颜色") {
                // The 48 basic colours take the numbers 0 to 47, so custom[2] is swatch 50.
                const CRect at = CColorDialog::SwatchRect(48 + 2);
                SendMouse(host, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                          QPoint(at.CenterPoint().x, at.CenterPoint().y));
                SendMouse(host, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                          QPoint(at.CenterPoint().x, at.CenterPoint().y));
                PressKey(host, Qt::Key_Return);
            }
    });
    EXPECT_TRUE(ChooseColor(&choose));
    EXPECT_EQ(choose.rgbResult, RGB(10, 20, 30));
}

TEST_F(WinTest, TheColourDialogsLabelsAndButtonsCoverNoSwatch)
{
    // Every label and button lies inside the dialog, clear of each of the 64 swatches.
    CColorDialog dialog(RGB(0, 0, 0));
    // The children are measured from a timer because the window exists only while DoModal runs.
    QTimer::singleShot(10, [&dialog] {
        QWidget* face = dialog.GetWidget();
        const QRect client = face->rect();
        // Only direct children are taken, because a widget's geometry is relative to its parent,
        // and deeper ones would be measured from another corner.
        const QList<QWidget*> children = face->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Keeps the loop below from passing just because it found nothing to check.
        EXPECT_GE(children.size(), 4);
        for (QWidget* child : children) {
            if (!child->isVisible())
                continue;
            const QRect place = child->geometry();
            EXPECT_TRUE(client.contains(place)) << child->objectName().toStdString();
            for (int i = 0; i < 64; ++i) {
                const CRect s = CColorDialog::SwatchRect(i);
                // QRect takes a corner and a size. Rectangles that merely touch do not intersect,
                // so a label may lie right against a swatch.
                EXPECT_FALSE(place.intersects(QRect(s.left, s.top, s.Width(), s.Height()))) << "swatch " << i;
            }
        }
        for (int i = 0; i < 64; ++i) {
            const CRect s = CColorDialog::SwatchRect(i);
            EXPECT_TRUE(client.contains(QRect(s.left, s.top, s.Width(), s.Height()))) << "swatch " << i;
        }
        // Nothing else ends this dialog, so without this call DoModal would not return.
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
}
