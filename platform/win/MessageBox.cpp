// The system's modal message box: a text, a caption, OK (or OK and Cancel) and an icon.
#include "MessageBox.h"

#include "GbkText.h"
#include "HeldKeys.h"
#include "Messaging.h"
#include "WinApp.h"
#include "WindowHost.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <mutex>

namespace {
std::mutex g_boxLock;
MessageBoxOverride g_override;

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The answer of a box that went without a click (its owner was destroyed under it, or the
// application is quitting): nothing is taken as confirmed.
int Unanswered(UINT type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    CWindowHost* host = CWindowHost::FromHwnd(owner);
    // Made on the heap and watched: the box is a child of the owner's window, which may be
    // destroyed and deleted (taking the box with it) while the box runs its loop.
    QPointer<QMessageBox> box = new QMessageBox(IconOf(type), FromGbk(caption), FromGbk(text), QMessageBox::NoButton,
                                                host ? host->window() : nullptr);
    box->setTextFormat(Qt::PlainText);
    box->setEnabled(true);  // its owner may be disabled by a modal dialog
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box->setStandardButtons(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
        break;
    }
    // The buttons speak the program's language, as the system's box does.
    for (auto [button, caption] : {std::pair{QMessageBox::Ok, "确定"}, std::pair{QMessageBox::Cancel, "取消"},
                                   std::pair{QMessageBox::Yes, "是"}, std::pair{QMessageBox::No, "否"}})
        if (QAbstractButton* shown = box->button(button))
            shown->setText(FromGbk(caption));
    IgnoreHeldKeys(box);
    {
        CModalLoopScope modal;
        box->exec();
    }
    if (!box)
        return Unanswered(type);
    QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
    delete box;
    switch (clicked) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return Unanswered(type);
    }
}
}  // namespace

void SetMessageBoxOverride(MessageBoxOverride box)
{
    std::lock_guard<std::mutex> lock(g_boxLock);
    g_override = std::move(box);
}

bool IsMessageBoxOverridden()
{
    std::lock_guard<std::mutex> lock(g_boxLock);
    return static_cast<bool>(g_override);
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    std::string shownText = text ? text : "";
    std::string shownCaption = caption ? caption : "错误";
    MessageBoxOverride box;
    {
        std::lock_guard<std::mutex> lock(g_boxLock);
        box = g_override;
    }
    if (box) {
        CModalLoopScope modal;  // a test's stand-in for the box's loop
        return box(owner, shownText, shownCaption, type);
    }
    // A box may come before the program's first window: on the application's thread that
    // starts the layer (elsewhere it does nothing), so the box is shown rather than answered 0.
    WinLayerInit();
    return static_cast<int>(RunOnUiThread([&]() -> LRESULT { return ShowBox(owner, shownText, shownCaption, type); }));
}

int AfxMessageBox(const char* text, UINT type, UINT)
{
    return MessageBox(nullptr, text, AfxGetAppName(), type);
}
