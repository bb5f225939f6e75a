// The table password dialog in its modal run: OK only with a password, Cancel and the close box.
#include "lobby/rooms/table/DlgNeedPassword.h"

#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tools/skingen/DefaultSkin.h"

#include "foundation/base/SystemUtil.h"
#include "platform/win/MessageBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <functional>

namespace {

// Runs the table password dialog modally and ends it by OK, by cancelling or by a missing skin
// file. DoModal does not return until the dialog ends, so Run queues a step beforehand that acts
// from inside the dialog's loop. The result comes back through Run, and the password is read from
// the dialog object afterwards. The skin and module path must be in place before a dialog is run.
class DlgNeedPasswordTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(WriteDefaultSkin(folder.Path() + "resource/"));
        SetModulePath(folder.Path());
        ASSERT_TRUE(owner.CreateTop(CRect(0, 0, 300, 200), WS_VISIBLE));
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        SetModulePath("");
        // The override is shared by the process and may hold references to a finished test's
        // locals, so it is cleared here.
        SetMessageBoxOverride(nullptr);
    }
    // Runs the dialog; the step acts on it from inside its loop.
    intptr_t Run(CDlgNeedPassword& dialog, std::function<void()> step)
    {
        // Queued before DoModal, since no code after that call runs until the dialog has ended.
        // The step itself has to end the dialog.
        QTimer::singleShot(0, [step] { step(); });
        return dialog.DoModal();
    }
    // Keys typed into the edit's line, as the platform delivers them.
    static void Type(CWnd* edit, const QString& text)
    {
        for (const QChar c : text) {
            // The key code is 0 because the line edit inserts the event's text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(static_cast<CEdit*>(edit)->GetLineEdit(), &press);
        }
    }

    TempProgramFolder folder;
    CRecorderWnd owner;
};

TEST_F(DlgNeedPasswordTest, OkIsEnabledOnlyWithAPasswordWhichIsReadAtOk)
{
    CDlgNeedPassword dialog(&owner);
    bool disabledAtFirst = false, enabledAfterTyping = false;
    const intptr_t result = Run(dialog, [&] {
        CWnd* ok = dialog.GetDlgItem(IDOK);
        CWnd* edit = dialog.GetDlgItem(CDlgNeedPassword::kPasswordEdit);
        ASSERT_TRUE(ok && edit);
        disabledAtFirst = !ok->IsWindowEnabled();
        Type(edit, "pw1");
        enabledAfterTyping = ok->IsWindowEnabled() != FALSE;
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(disabledAtFirst);
    EXPECT_TRUE(enabledAfterTyping);
    EXPECT_EQ(dialog.GetPassword(), "pw1");
}

TEST_F(DlgNeedPasswordTest, CancelEscapeAndTheCloseBoxEndWithoutOk)
{
    // Three ways out: the Cancel command, Escape pressed in the password box, and button 1000 of
    // the frame.
    const std::function<void(CDlgNeedPassword&)> endings[] = {
        [](CDlgNeedPassword& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); },
        [](CDlgNeedPassword& d) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            auto* edit = static_cast<CEdit*>(d.GetDlgItem(CDlgNeedPassword::kPasswordEdit));
            QApplication::sendEvent(edit->GetLineEdit(), &escape);
        },
        [](CDlgNeedPassword& d) { d.OnButtonClick(1000); },
    };
    for (const auto& end : endings) {
        // A new dialog for each ending, so none starts from the state the last one left.
        CDlgNeedPassword dialog(&owner);
        EXPECT_EQ(Run(dialog, [&] { end(dialog); }), IDCANCEL);
    }
}

TEST_F(DlgNeedPasswordTest, AMissingFrameSkinSaysSoAndCancels)
{
    std::filesystem::remove(folder.Path() + "resource/a11.bmp");
    std::string shown;
    SetMessageBoxOverride([&](HWND, const std::string& text, const std::string&, UINT type) {
        shown = text;
        EXPECT_EQ(type & MB_ICONSTOP, static_cast<UINT>(MB_ICONSTOP));
        return IDOK;
    });
    CDlgNeedPassword dialog(&owner);
    // Called without a step: nothing here closes the dialog, so it has to cancel by itself once
    // the message was shown.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。");
}

}  // namespace
