// The registration and password-recovery dialogs as the login object runs them and the main window reaches them.
#pragma once

// The dialogs themselves belong to the account dialogs (CDlgRegister, CDlgForgetPassword); the
// login object makes them through the factory the program hands it, without parent window, runs
// them modally and destroys them. UI thread only.

#include "platform/win/WinDefs.h"

#include <cstdint>
#include <memory>
#include <string>

class ILobbyRequestSink;
class IRecoverySink;
class IRegisterSink;

class IAccountDialog {
public:
    virtual ~IAccountDialog() = default;
    // The dialog's window while it runs (the main window hands it the lobby's replies), or null.
    virtual HWND GetWindow() const = 0;
    // Runs the dialog modally; IDOK when its two result texts are ready.
    virtual intptr_t DoModal() = 0;
    // The result texts (GBK) after IDOK: index 0 the first, 1 the second.
    virtual std::string GetResultText(int index) const = 0;
    // WM_USER+4096 with wParam code and lParam value, sent and waited for; true when the dialog
    // answered 1.
    virtual bool SendResultMessage(int32_t code, int32_t value) = 0;
};

// CDlgRegister.
class IRegisterDialog : public IAccountDialog {
public:
    // The account name of the registration request the dialog last sent.
    virtual std::string GetAccountName() const = 0;
    // The verification picture chosen when the form was last reset.
    virtual int32_t GetVerifyIndex() const = 0;
};

// CDlgForgetPassword. Its result texts: the account of the recovery reply, then its password field.
class IRecoveryDialog : public IAccountDialog {
public:
    // The 112-byte security-question record of the lobby's reply.
    virtual void OnQuestionInfo(const void* record) = 0;
};

// Makes the dialogs; null when one cannot be created.
class IAccountDialogFactory {
public:
    virtual std::unique_ptr<IRegisterDialog> CreateRegisterDialog(IRegisterSink* registerSink) = 0;
    virtual std::unique_ptr<IRecoveryDialog> CreateRecoveryDialog(IRecoverySink* recoverySink,
                                                                  ILobbyRequestSink* requestSink) = 0;

protected:
    ~IAccountDialogFactory() = default;
};
