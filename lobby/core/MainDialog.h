// The main window's service dialogs and pages, and the window messages it reaches them with.
#pragma once

// The main window sends these on the UI thread and waits for the answer; a dialog answers 1 when
// it took the delivery. A dialog that does not handle a message answers 0, as a missing one does.

#include "platform/win/WinDefs.h"

enum class MainDialog {
    MePage1,      // personal centre: nickname and rename card
    MePage2,      // personal centre: identity
    MePage3,      // personal centre: login password
    MePage4,      // personal centre: signature and security question
    BankPage1,    // bank: withdraw
    BankPage2,    // bank: deposit
    BankPage3,    // bank: bank password
    BankPage5,    // bank: transfer
    Register,     // the login object's registration dialog, while it runs
    Recovery,     // the login object's password-recovery dialog, while it runs
    NoviceCard,   // the novice-card and recharge-card dialog
    Welfare,      // the welfare dialog
    PlayerCard,   // the main window's player card
};

namespace DialogMessage {
// A result: wParam the code and lParam the value, or wParam 0 and lParam a ResultInfo*.
constexpr UINT kResult = WM_USER + 4096;
// The deliveries that have no message of their own elsewhere.
constexpr UINT kSetIdentityInfo = WM_USER + 4301;    // lParam const IdentityInfo*
constexpr UINT kQuestionInfo = WM_USER + 4302;       // lParam const QuestionRecord*
constexpr UINT kTransferLimits = WM_USER + 4303;     // lParam const TransferLimits*
constexpr UINT kRecipientName = WM_USER + 4304;      // lParam const LobbyRequest25182*
constexpr UINT kToggleMachineLock = WM_USER + 4305;  // wParam the reason, lParam const int32_t[3] ext1 to ext3
constexpr UINT kRefreshValues = WM_USER + 4306;      // the player card and the user centre read the local player again
constexpr UINT kUpdateTooltips = WM_USER + 4307;
constexpr UINT kPage4Result = WM_USER + 4308;        // wParam the code
constexpr UINT kAccountName = WM_USER + 4309;        // answers a const char* (the last account sent)
constexpr UINT kVerifyIndex = WM_USER + 4310;        // answers the verification picture's index
constexpr UINT kShowNotice = WM_USER + 4311;         // lParam the text, shown in the dialog's own box
}  // namespace DialogMessage
