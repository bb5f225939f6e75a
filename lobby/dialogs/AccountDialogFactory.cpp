// Makes the registration and password-recovery dialogs for the login object.
#include "AccountDialogFactory.h"

#include "DlgForgetPassword.h"
#include "DlgRegister.h"

// Each call builds a new dialog, passes the given sinks to its constructor and hands ownership to
// the caller through the interface pointer, so nothing is kept here between calls.
std::unique_ptr<IRegisterDialog> CAccountDialogFactory::CreateRegisterDialog(IRegisterSink* registerSink)
{
    return std::make_unique<CDlgRegister>(nullptr, registerSink);
}

std::unique_ptr<IRecoveryDialog> CAccountDialogFactory::CreateRecoveryDialog(IRecoverySink* recoverySink,
                                                                             ILobbyRequestSink* requestSink)
{
    return std::make_unique<CDlgForgetPassword>(nullptr, recoverySink, requestSink);
}
