// The two ways the lobby core hands a server's result to a service dialog: WM_USER+4096.
#include "ResultMessage.h"

#include "lobby/core/MainDialog.h"
#include "platform/win/Messaging.h"

bool SendResultMessage(HWND window, int32_t code, int32_t value, int32_t, int32_t)
{
    return SendMessage(window, DialogMessage::kResult, static_cast<WPARAM>(code), static_cast<LPARAM>(value)) == 1;
}

bool SendResultRecord(HWND window, const ResultInfo* record)
{
    return SendMessage(window, DialogMessage::kResult, 0, reinterpret_cast<LPARAM>(record)) == 1;
}
