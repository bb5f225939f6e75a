// Which addresses the browsers take: web addresses, and in the embedded one pages of the program folder.
#include "WebAddress.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"
#include "platform/ipc/ChildProcess.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstdio>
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

// A character an address must not hold: a control, a space or separator of words, lines or
// paragraphs, a mark that hides or reorders text, and what is no character at all.
bool IsHiddenOrBreaking(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Whether the text, printable ASCII, is an absolute http or https address with a host.
bool IsWebUrl(const std::string& ascii)
{
    const QUrl url(QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size())), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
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
    if (address.empty()) {
        load->clear();
        return true;
    }
    *load = EncodedWebAddress(address);
    if (!load->empty())
        return true;
    *load = ProgramPageAddress(address);
    if (load->empty()) {
        LogRefusedAddress("browser", address);
        return false;
    }
    return true;
}

std::string EncodedWebAddress(const std::string& address)
{
    bool ascii = true;
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7F)
            return {};
        ascii = ascii && c < 0x80;
    }
    if (!ascii) {
        const std::string utf8 = AnsiToUtf8(address);
        if (Utf8ToAnsi(utf8) != address)
            return {};  // a byte that begins no GBK character
        const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        for (const char32_t c : text.toUcs4())
            if (IsHiddenOrBreaking(c))
                return {};
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            return {};
        const std::string encoded = url.toString(QUrl::FullyEncoded).toStdString();
        return IsWebUrl(encoded) ? encoded : std::string();
    }
    return IsWebUrl(address) ? address : std::string();
}

bool IsWebAddress(const std::string& address)
{
    return !EncodedWebAddress(address).empty();
}

void LogRefusedAddress(const char* where, const std::string& address)
{
    // A refused address may hold anything: a byte that would end or break the line is shown as "%XX".
    std::string shown;
    for (const char c : address.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    LogFormat(LOG_WARN, "%s: refused address %s", where, shown.c_str());
}

bool OpenWebAddress(const std::string& given)
{
    const std::string address = EncodedWebAddress(given);
    if (address.empty()) {
        LogRefusedAddress("browser", given);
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
