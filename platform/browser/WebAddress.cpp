// Which addresses the browsers take: web addresses, and in the embedded one pages of the program folder.
#include "WebAddress.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/PathUtil.h"
#include "platform/ipc/ChildProcess.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
WebAddressOpener& Opener()
{
    static WebAddressOpener opener;
    return opener;
}

WebAddressFallback& Fallback()
{
    static WebAddressFallback fallback;
    return fallback;
}

// The status of the system's opener that says no browser could be found.
constexpr int kNoBrowserStatus = 3;

// The address goes to the program's fallback from the event loop, so a modal page never opens
// inside the caller.
void PostToFallback(const std::string& address)
{
    if (!Fallback() || !QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [address] {
            if (Fallback())
                Fallback()(address);
        },
        Qt::QueuedConnection);
}

// "xdg-open" in one of PATH's folders; empty when none holds it.
std::string SystemOpener()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;  // a relative entry would depend on the working folder
        const std::string file = folder + "/xdg-open";
        struct stat info {};
        if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0)
            return file;
    }
    return {};
}

// Collects the opener's exit from the event loop, so it never stays a zombie, and sends the
// address to the fallback when the opener found no browser.
void WatchOpener(pid_t pid, const std::string& address)
{
    if (!QCoreApplication::instance())
        return;
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier, fd, pid, address] {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == 0)
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        close(fd);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kNoBrowserStatus) {
            LogFormat(LOG_WARN, "browser: no web browser for %.200s", address.c_str());
            PostToFallback(address);
        }
    });
}

// Starts the system's opener for the address; false when it cannot start.
bool StartSystemBrowser(const std::string& address)
{
    const std::string opener = SystemOpener();
    if (opener.empty())
        return false;
    const uint32_t pid = StartChildProgram(ChildProgram{opener, {address}, GetModulePath(), {}});
    if (pid == 0)
        return false;
    WatchOpener(static_cast<pid_t>(pid), address);
    return true;
}

// The file's real path when it is a regular file inside the program folder, links followed;
// empty otherwise.
std::filesystem::path FileInProgramFolder(const std::string& nativePath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::canonical(GetModulePath(), error);
    if (error)
        return {};
    const fs::path file = fs::canonical(nativePath, error);
    if (error || !fs::is_regular_file(file, error))
        return {};
    const auto differ = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return differ.first == folder.end() ? file : fs::path();
}
}  // namespace

std::string ProgramPageAddress(const std::string& path)
{
    // A scheme ("http:", "file:", "javascript:") or a drive names no path of the folder.
    if (path.empty() || path.find(':') != std::string::npos || !IsRelativeBelow(path))
        return {};
    const std::filesystem::path file = FileInProgramFolder(ExistingPath(path));
    if (file.empty())
        return {};
    return QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toStdString();
}

bool IsProgramPageUrl(const std::string& fileAddress)
{
    const QUrl url(QString::fromStdString(fileAddress), QUrl::StrictMode);
    return url.isValid() && url.isLocalFile() && url.host().isEmpty() &&
        !FileInProgramFolder(url.toLocalFile().toStdString()).empty();
}

bool PageAddress(const std::string& address, std::string* load)
{
    if (address.empty() || IsWebAddress(address)) {
        *load = address;
        return true;
    }
    *load = ProgramPageAddress(address);
    if (load->empty()) {
        LogRefusedAddress("browser", address);
        return false;
    }
    return true;
}

bool IsWebAddress(const std::string& address)
{
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F)
            return false;
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void LogRefusedAddress(const char* where, const std::string& address)
{
    LogFormat(LOG_WARN, "%s: refused address %.200s", where, address.c_str());
}

bool OpenWebAddress(const std::string& address)
{
    if (!IsWebAddress(address)) {
        LogRefusedAddress("browser", address);
        return false;
    }
    if (Opener()) {
        Opener()(address);
        return true;
    }
    if (StartSystemBrowser(address)) {
        LogFormat(LOG_INFO, "browser: opening %.200s in the system browser", address.c_str());
        return true;
    }
    LogFormat(LOG_WARN, "browser: no system browser starts for %.200s", address.c_str());
    PostToFallback(address);
    return false;
}

void SetWebAddressOpener(WebAddressOpener opener)
{
    Opener() = std::move(opener);
}

void SetWebAddressFallback(WebAddressFallback fallback)
{
    Fallback() = std::move(fallback);
}
