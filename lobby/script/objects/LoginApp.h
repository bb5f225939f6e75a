// The login application behind "Quarn.Login": the main window's login interfaces, the update controller and the account
// dialogs.
#pragma once

// One process-wide instance, made on first use. UI thread only: the main window hands it its
// interfaces in its initialisation, the script methods and the lobby-reply handlers call it there.
// Downloads run on threads of their own (CScriptDownloads).

#include "AccountDialogs.h"
#include "common/protocol/LobbyRecords.h"
#include "lobby/script/ScriptDownloads.h"

#include <cstdint>
#include <memory>
#include <string>

class ILiveUpdate;
class ILobbyRequestSink;
class ILoginSink;
class IRecoverySink;
class IRegisterSink;

class CLoginApp {
public:
    static CLoginApp* GetInstance();

    void SetLoginSink(ILoginSink* sink) { m_loginSink = sink; }
    void SetLiveUpdate(ILiveUpdate* liveUpdate) { m_liveUpdate = liveUpdate; }
    void SetRegisterBridge(IRegisterSink* sink) { m_registerSink = sink; }
    void SetRecoveryBridges(IRecoverySink* sink) { m_recoverySink = sink; }
    void SetRecoveryBridges(ILobbyRequestSink* sink) { m_lobbyRequestSink = sink; }
    // Who makes the registration and recovery dialogs; without one they cannot be created.
    void SetDialogFactory(IAccountDialogFactory* factory) { m_dialogFactory = factory; }

    // The dialog "Register" or "FindPassword" runs at the moment, or null.
    IRegisterDialog* GetRegisterDialog() const { return m_registerDialog.get(); }
    IRecoveryDialog* GetRecoveryDialog() const { return m_recoveryDialog.get(); }

    // A script (or the updater) asked the lobby to close: the flag is set and WM_CLOSE posted to
    // the application's main window. The value is not used.
    void Close(int32_t value = 0);
    bool IsCloseRequested() const { return m_closeRequested; }

    // The login request of "Login" (md5 false: the password is digested) and "MD5Login" (the
    // digest as given), handed to the login interface with the text; GBK texts.
    LoginRequest BuildLoginRequest(const std::string& account, const std::string& password, bool md5) const;
    void Login(const std::string& account, const std::string& password, const std::string& text, bool md5);
    // "config.login.postserver" handed to the login interface (flag 1); the address.
    std::string ConnectAuthServer();
    // The configured update servers "<prefix>0" to "<prefix><count-1>", or "" once when none is.
    void AddUpdateServer(const std::string& prefix, int32_t count);
    // Asks the controller to install the lobby version "lobbyversion.ini" names.
    void DoUpdate(const std::string& text);
    // Whether the version "lobbyversion.ini" names differs from the installed one, and the lobby
    // as installed has not been handed to the updater for it already.
    bool CheckNeedUpdate();
    // The two result texts of the dialog after IDOK; false when it was cancelled or not made.
    bool Register(std::string* first, std::string* second);
    bool FindPassword(std::string* first, std::string* second);
    // One download of the URL into the path on a thread of its own; 0.
    int32_t StartDownload(const std::string& url, const std::string& path, int32_t attempts);
    size_t GetDownloadCount() const { return m_downloads.Count(); }

private:
    CLoginApp();
    ~CLoginApp();
    // [lobby] version of the program folder's "lobbyversion.ini" (at most 63 bytes); empty when missing.
    static std::string ReadPublishedVersion();
    std::string ReadInstalledVersion(std::string* checksum = nullptr);

    bool m_closeRequested = false;
    ILoginSink* m_loginSink = nullptr;
    ILiveUpdate* m_liveUpdate = nullptr;
    IRegisterSink* m_registerSink = nullptr;
    IRecoverySink* m_recoverySink = nullptr;
    ILobbyRequestSink* m_lobbyRequestSink = nullptr;
    IAccountDialogFactory* m_dialogFactory = nullptr;
    std::unique_ptr<IRegisterDialog> m_registerDialog;
    std::unique_ptr<IRecoveryDialog> m_recoveryDialog;
    CScriptDownloads m_downloads;
};
