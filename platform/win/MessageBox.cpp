// The system's modal message box: a text, a caption, OK (or OK and Cancel) and an icon.
#include "MessageBox.h"

#include "GbkText.h"
#include "Messaging.h"
#include "WinApp.h"
#include "WindowHost.h"

#include <QMessageBox>
#include <mutex>

namespace {
std::mutex g_lock;
MessageBoxOverride g_override;

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    CWindowHost* host = CWindowHost::FromHwnd(owner);
    QMessageBox box(IconOf(type), FromGbk(caption), FromGbk(text), QMessageBox::NoButton,
                    host ? host->window() : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.setEnabled(true);  // its owner may be disabled by a modal dialog
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}
}  // namespace

void SetMessageBoxOverride(MessageBoxOverride box)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_override = std::move(box);
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    std::string shownText = text ? text : "";
    std::string shownCaption = caption ? caption : "错误";
    MessageBoxOverride box;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        box = g_override;
    }
    if (box)
        return box(owner, shownText, shownCaption, type);
    return static_cast<int>(
        RunOnUiThread([&]() -> LRESULT { return ShowBox(owner, shownText, shownCaption, type); }));
}

int AfxMessageBox(const char* text, UINT type, UINT)
{
    return MessageBox(nullptr, text, AfxGetAppName(), type);
}
