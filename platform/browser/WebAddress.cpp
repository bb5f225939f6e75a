// Which addresses the browser and the system's opener accept: http and https only.
#include "WebAddress.h"

#include "foundation/base/Log.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace {
WebAddressOpener& Opener()
{
    static WebAddressOpener opener;
    return opener;
}
}  // namespace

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
