// The main window and the script objects: handing them its interfaces, and the handlers that call the package scripts.
#include "MainDlg.h"

#include "foundation/util/SystemInfo.h"
#include "lobby/script/objects/BankObject.h"
#include "lobby/script/objects/LoginApp.h"
#include "lobby/script/objects/LotteryObject.h"
#include "lobby/script/objects/MallObject.h"
#include "lobby/script/objects/SpeakerObject.h"

// Connects the script objects to the main window and takes the connection back. The objects are
// reached through GetInstance and receive addresses of the window's own members, so
// DetachScriptObjects has to run before those members are destroyed.
void CMainDlg::HandToLoginObject()
{
    CLoginApp* login = CLoginApp::GetInstance();
    login->SetLoginSink(&m_loginSink);
    login->SetRegisterBridge(&m_registerSink);
    login->SetLiveUpdate(m_liveUpdate);
    // The casts pick the overload: each call sets one of two separate bridges under the same
    // method name.
    login->SetRecoveryBridges(static_cast<IRecoverySink*>(&m_recoverySink));
    login->SetRecoveryBridges(static_cast<ILobbyRequestSink*>(&m_lobbyRequestSink));
    login->SetDialogFactory(&m_accountDialogs);
    CSystemInfo::Instance().TimeIn(3);
}

void CMainDlg::HandToScriptObjects()
{
    CMallApp::GetInstance()->SetSink(&m_mallSink);
    CBankApp::GetInstance()->SetSink(&m_bankSink);
    CSpeakerApp::GetInstance()->SetSink(&m_speakerSink);
    CLotteryApp::GetInstance()->SetSink(&m_lotterySink);
}

bool CMainDlg::IsCloseRequested() const
{
    return CLoginApp::GetInstance()->IsCloseRequested();
}

// Mirrors the two hand-over methods; a sink added there must be cleared here too, or its object
// keeps a pointer into a destroyed window.
void CMainDlg::DetachScriptObjects()
{
    CLoginApp* login = CLoginApp::GetInstance();
    login->SetLoginSink(nullptr);
    login->SetRegisterBridge(nullptr);
    login->SetLiveUpdate(nullptr);
    // A bare nullptr would fit both overloads and not compile.
    login->SetRecoveryBridges(static_cast<IRecoverySink*>(nullptr));
    login->SetRecoveryBridges(static_cast<ILobbyRequestSink*>(nullptr));
    login->SetDialogFactory(nullptr);
    CMallApp::GetInstance()->SetSink(nullptr);
    CBankApp::GetInstance()->SetSink(nullptr);
    CSpeakerApp::GetInstance()->SetSink(nullptr);
    CLotteryApp::GetInstance()->SetSink(nullptr);
}
