// The login application behind "Quarn.Login": the main window's login interfaces, the update controller and the account
// dialogs.
#include "LoginApp.h"

#include "common/update/LobbyUpdateCheck.h"
#include "foundation/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/config/IniReader.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/MacAddress.h"
#include "foundation/config/PasswordDigest.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/UrlDownLoader.h"
#include "lobby/liveupdate/LiveUpdate.h"
#include "lobby/core/LoginSink.h"
#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"

#include <cstring>

namespace {

constexpr size_t kAccountBytes = 20;
constexpr size_t kDigestBytes = 32;
constexpr size_t kMacBytes = 17;
constexpr size_t kVersionBytes = 63;  // a 64-byte buffer with its zero

// At most limit bytes of text into a zero-filled field (its zero stays).
template <size_t N> void CopyCut(char (&field)[N], const std::string& text, size_t limit)
{
    std::strncpy(field, text.c_str(), std::min(limit, N - 1));
}

// Runs a dialog the factory made; its two result texts after IDOK.
template <typename Dialog>
bool RunDialog(std::unique_ptr<Dialog>& open, std::unique_ptr<Dialog> made, std::string* first, std::string* second)
{
    if (!made)
        return false;
    open = std::move(made);
    const bool ok = open->DoModal() == IDOK;
    if (ok) {
        *first = open->GetResultText(0);
        *second = open->GetResultText(1);
    }
    open.reset();
    return ok;
}

}  // namespace

CLoginApp* CLoginApp::GetInstance()
{
    static CLoginApp app;
    return &app;
}

CLoginApp::CLoginApp()
{
    CUrlDownLoader().Init("");
}

CLoginApp::~CLoginApp()
{
    m_recoveryDialog.reset();
    m_downloads.StopAll();
    CUrlDownLoader().Cleanup();
}

void CLoginApp::Close(int32_t)
{
    m_closeRequested = true;
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_CLOSE, 0, 0);
}

LoginRequest CLoginApp::BuildLoginRequest(const std::string& account, const std::string& password, bool md5) const
{
    LoginRequest request;
    std::memset(&request, 0, sizeof request);
    CopyCut(request.account, account, kAccountBytes);
    CopyCut(request.pwddigest, md5 ? password : PasswordDigestString(password), kDigestBytes);
    CopyCut(request.mac, GetMacAddress(), kMacBytes);
    request.areaid = CGlobalConfig::GetInt("config.areaid", 0);
    request.kind = 1;
    return request;
}

void CLoginApp::Login(const std::string& account, const std::string& password, const std::string& text, bool md5)
{
    const LoginRequest request = BuildLoginRequest(account, password, md5);
    if (!m_loginSink)
        return;
    if (md5)
        Log(LOG_DEBUG, "CLoginApp::MD5Login");
    m_loginSink->SendLoginRequest(text.c_str(), &request);
}

std::string CLoginApp::ConnectAuthServer()
{
    const std::string address = CGlobalConfig::GetString("config.login.postserver");
    if (m_loginSink)
        m_loginSink->ConnectAuthServer(address.c_str(), 1);
    return address;
}

void CLoginApp::AddUpdateServer(const std::string& prefix, int32_t count)
{
    if (!m_liveUpdate)
        return;
    bool added = false;
    for (int32_t i = 0; i < count; ++i) {
        const std::string value = CGlobalConfig::GetString(prefix + std::to_string(i));
        if (value.empty())
            continue;
        m_liveUpdate->AddUpdateServer(value, 1, 0);
        added = true;
    }
    if (!added)
        m_liveUpdate->AddUpdateServer("", 1, 0);
}

std::string CLoginApp::ReadPublishedVersion()
{
    CIniReader reader(ExistingPath("lobbyversion.ini"));
    reader.ReadFile();
    return reader.GetValue("lobby", "version", "").substr(0, kVersionBytes);
}

std::string CLoginApp::ReadInstalledVersion(std::string* checksum)
{
    std::string version;
    std::string installed;
    if (m_liveUpdate)
        m_liveUpdate->GetInstalledVersion("Lobby", &version, &installed);
    if (checksum)
        *checksum = installed;
    return version;
}

void CLoginApp::DoUpdate(const std::string& text)
{
    const std::string version = ReadPublishedVersion();
    if (!m_liveUpdate)
        return;
    if (!IsPublishedVersion(version)) {
        LogFormat(LOG_WARN, "CLoginApp::DoUpdate: the published lobby version \"%s\" is not a version; no update",
                  version.c_str());
        return;
    }
    ReadInstalledVersion();
    m_liveUpdate->UpdateLobby(0, version, GetModuleFolder(nullptr), text, "Update\\Lobby\\", 3, 0);
}

bool CLoginApp::CheckNeedUpdate()
{
    const std::string published = ReadPublishedVersion();
    // A file that does not hold a version (an empty one, or a proxy's page saved in its place) offers
    // nothing: handed to the updater it would fail at every start, and nobody could sign in.
    if (!IsPublishedVersion(published)) {
        LogFormat(LOG_WARN, "CLoginApp::CheckNeedUpdate: the published lobby version \"%s\" is not a version",
                  published.c_str());
        return false;
    }
    std::string checksum;
    const std::string installed = ReadInstalledVersion(&checksum);
    // Compared up to the first zero, as the texts were kept.
    if (std::strcmp(published.c_str(), installed.c_str()) == 0)
        return false;
    // The lobby as installed was handed to the updater for this version already: whatever the updater
    // made of it (a list that brings another version, a package that does not install), a second
    // hand-over would end the same, and so on at every start. It goes on as installed until the
    // site publishes another version or what is installed changes.
    LobbyHandOver last;
    if (ReadLobbyHandOver(GetModuleFolder(nullptr), &last) && WasHandedOverFor(last, published, installed, checksum)) {
        LogFormat(LOG_WARN,
                  "CLoginApp::CheckNeedUpdate: lobby %s was asked for once already with lobby %s installed (%s); "
                  "not asked for again",
                  published.c_str(), installed.c_str(), last.outcome.empty() ? "no outcome" : last.outcome.c_str());
        return false;
    }
    return true;
}

bool CLoginApp::Register(std::string* first, std::string* second)
{
    if (!m_dialogFactory) {
        Log(LOG_INFO, "CLoginApp::Register: no main window has handed over the registration dialog");
        return false;
    }
    return RunDialog(m_registerDialog, m_dialogFactory->CreateRegisterDialog(m_registerSink), first, second);
}

bool CLoginApp::FindPassword(std::string* first, std::string* second)
{
    if (!m_dialogFactory) {
        Log(LOG_INFO, "CLoginApp::FindPassword: no main window has handed over the password recovery dialog");
        return false;
    }
    return RunDialog(m_recoveryDialog, m_dialogFactory->CreateRecoveryDialog(m_recoverySink, m_lobbyRequestSink), first,
                     second);
}

int32_t CLoginApp::StartDownload(const std::string& url, const std::string& path, int32_t attempts)
{
    m_downloads.Start(url, path, std::string(), attempts);
    return 0;
}
