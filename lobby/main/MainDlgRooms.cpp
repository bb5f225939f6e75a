// The main window's rooms and dialogs as the server events find them: the room windows of the room
// page, the login object's account dialogs and the player card.
#include "MainDlg.h"

#include "lobby/clients/Parvio.h"
#include "lobby/dialogs/DlgBank.h"
#include "lobby/dialogs/DlgMe.h"
#include "lobby/dialogs/WelfareDlg.h"
#include "lobby/dialogs/NoviceCardDlg.h"
#include "lobby/rooms/page/DlgPublicRoom.h"
#include "lobby/rooms/page/DlgRoomPage.h"
#include "lobby/rooms/page/PlayerInfoDlg.h"
#include "lobby/script/objects/LoginApp.h"

// Finds the rooms and dialog windows that results and events refer to, without creating any of
// them. Rooms are looked up by matchid in the room page, directly or through the client that
// serves them. Dialogs come from two places: the login object has the register and recovery
// dialogs, and the main window holds the others in pointers that may be null. Callers must
// therefore expect a null room or window.
IPublicRoom* CMainDlg::FindPublicRoom(int32_t matchid)
{
    return m_roomPage ? m_roomPage->FindPublicRoom(matchid) : nullptr;
}

IPublicRoom* CMainDlg::RoomOf(const CParvio* client)
{
    return client ? FindPublicRoom(client->GetMatchId()) : nullptr;
}

// In matchid order.
std::vector<IPublicRoom*> CMainDlg::PublicRooms()
{
    // Stays empty without a room page. The list is a snapshot of pointers to rooms it does not
    // own.
    std::vector<IPublicRoom*> rooms;
    if (m_roomPage)
        for (auto& [matchid, room] : m_roomPage->Rooms())
            rooms.push_back(room);
    return rooms;
}

// The card dialog is made by the service pages: until then it has no window.
HWND CMainDlg::FindDialogWindow(MainDialog which)
{
    // Set only by the two account cases, which leave the switch and share the null test at the
    // end; the other dialogs return their window directly.
    const IAccountDialog* dialog = nullptr;
    switch (which) {
    case MainDialog::Register:
        dialog = CLoginApp::GetInstance()->GetRegisterDialog();
        break;
    case MainDialog::Recovery:
        dialog = CLoginApp::GetInstance()->GetRecoveryDialog();
        break;
    case MainDialog::PlayerCard:
        return m_playerCard ? m_playerCard->GetSafeHwnd() : nullptr;
    case MainDialog::NoviceCard:
        return m_noviceCard ? m_noviceCard->GetSafeHwnd() : nullptr;
    case MainDialog::MePage1:
        return m_dlgMe ? m_dlgMe->GetPage1().GetSafeHwnd() : nullptr;
    case MainDialog::MePage2:
        return m_dlgMe ? m_dlgMe->GetPage2().GetSafeHwnd() : nullptr;
    case MainDialog::MePage3:
        return m_dlgMe ? m_dlgMe->GetPage3().GetSafeHwnd() : nullptr;
    case MainDialog::MePage4:
        return m_dlgMe ? m_dlgMe->GetPage4().GetSafeHwnd() : nullptr;
    case MainDialog::BankPage1:
        return m_dlgBank ? m_dlgBank->GetWithdrawPage().GetSafeHwnd() : nullptr;
    case MainDialog::BankPage2:
        return m_dlgBank ? m_dlgBank->GetDepositPage().GetSafeHwnd() : nullptr;
    case MainDialog::BankPage3:
        return m_dlgBank ? m_dlgBank->GetPasswordPage().GetSafeHwnd() : nullptr;
    case MainDialog::BankPage5:
        return m_dlgBank ? m_dlgBank->GetTransferPage().GetSafeHwnd() : nullptr;
    case MainDialog::Welfare:
        return m_welfare ? m_welfare->GetSafeHwnd() : nullptr;
    default:
        break;
    }
    // Also reached by a value without a case, for which dialog is still null.
    return dialog ? dialog->GetWindow() : nullptr;
}
