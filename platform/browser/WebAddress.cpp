// Which addresses the browsers take: web addresses, and in the embedded one pages of the program folder.
#include "WebAddress.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/PathUtil.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace {
WebAddressOpener& Opener()
{
    static WebAddressOpener opener;
    return opener;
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
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                   QUrl::StrictMode);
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
    if (Opener())
        Opener()(address);
    else
        QDesktopServices::openUrl(QUrl(QString::fromUtf8(address.c_str()), QUrl::StrictMode));
    return true;
}

void SetWebAddressOpener(WebAddressOpener opener)
{
    Opener() = std::move(opener);
}
