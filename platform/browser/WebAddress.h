// Which addresses the browser and the system's opener accept: http and https only.
#pragma once

#include <functional>
#include <string>

// True for a well-formed absolute http or https address with a host (scheme in any letter case),
// without spaces or control characters. Safe from any thread.
bool IsWebAddress(const std::string& address);

// Hands a web address to the system's web browser. Anything but an http or https address is
// refused with a warning in the log (false). UI thread only.
bool OpenWebAddress(const std::string& address);

// Tests replace the system's opener (an empty function restores it). UI thread only.
using WebAddressOpener = std::function<void(const std::string& address)>;
void SetWebAddressOpener(WebAddressOpener opener);

// The log line of a refused address: "browser: refused address <address>" at warning level,
// with the address cut to 200 bytes.
void LogRefusedAddress(const char* where, const std::string& address);
