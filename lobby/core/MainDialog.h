// The main window's service dialogs and pages; the messages it reaches them with are in LobbyMessages.h.
#pragma once

// The main window sends these on the UI thread and waits for the answer; a dialog answers 1 when
// it took the delivery. A dialog that does not handle a message answers 0, as a missing one does.

#include "lobby/core/LobbyMessages.h"

enum class MainDialog {
    MePage1,  // personal centre: nickname and rename card
    MePage2,  // personal centre: identity
    MePage3,  // personal centre: login password
    MePage4,  // personal centre: signature and security question
    BankPage1,  // bank: withdraw
    BankPage2,  // bank: deposit
    BankPage3,  // bank: bank password
    BankPage5,  // bank: transfer
    Register,  // the login object's registration dialog, while it runs
    Recovery,  // the login object's password-recovery dialog, while it runs
    NoviceCard,  // the novice-card and recharge-card dialog
    Welfare,  // the welfare dialog
    PlayerCard,  // the main window's player card
};
