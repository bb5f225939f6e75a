// Makes the registration and password-recovery dialogs for the login object.
#pragma once

// UI thread only. The dialogs are made without parent window, as the login object runs them.

#include "lobby/script/objects/AccountDialogs.h"

class CAccountDialogFactory : public IAccountDialogFactory {
public:
    std::unique_ptr<IRegisterDialog> CreateRegisterDialog(IRegisterSink* registerSink) override;
    std::unique_ptr<IRecoveryDialog> CreateRecoveryDialog(IRecoverySink* recoverySink,
                                                          ILobbyRequestSink* requestSink) override;
};
