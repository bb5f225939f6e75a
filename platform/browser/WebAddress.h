// Which addresses the browsers take: web addresses, and in the embedded one pages of the program folder.
#pragma once

#include <functional>
#include <string>

// The address as the programs hand a web address on and load it: a well-formed absolute http or
// https address with a host (scheme in any letter case), in printable ASCII. An address of ASCII
// comes back as it is; one with other characters is read as the program's text (GBK) and comes
// back in its encoded form ("%E5%A4%A7", a host in its "xn--" form). Empty for anything else: a
// space or control byte, a byte that begins no GBK character, a character that breaks a line or
// hides or reorders text (U+0085, U+2028, U+202E). What is handed on is exactly what was checked.
// Safe from any thread.
std::string EncodedWebAddress(const std::string& address);
// Whether EncodedWebAddress takes the address. Safe from any thread.
bool IsWebAddress(const std::string& address);

// The file address ("file:///...") of a page of the program folder: a relative path (GBK, taken
// from the program folder as every relative path of the programs) without a ".." step, naming a
// regular file that lies inside the folder once links are followed; empty for anything else.
// Safe from any thread.
std::string ProgramPageAddress(const std::string& path);
// True for a file address of a regular file inside the program folder (links followed): where a
// program page's own links may lead.
bool IsProgramPageUrl(const std::string& fileAddress);

// What a browser view loads for an address it is given: a web address in its encoded form, the
// file address of a page of the program folder, or "" (the empty page) for "". Anything else is
// refused with the log line below (false). Safe from any thread.
bool PageAddress(const std::string& address, std::string* load);

// Every web address the programs hand outside goes through here. Anything but an http or https
// address is refused with a warning in the log (false). Otherwise the system's opener
// ("xdg-open" found in PATH) starts with the address in its encoded form (EncodedWebAddress, which
// the opener, the fallback and the log all get) as its one argument and standard input,
// output and error as its only descriptors, and the log says so (true). When no opener can start,
// or it ends saying that no browser is there (status 3), the log says so and the address goes to
// the fallback below, from the event loop (false when known at once). UI thread only.
bool OpenWebAddress(const std::string& address);

// Tests replace the system's opener (an empty function restores it). UI thread only.
using WebAddressOpener = std::function<void(const std::string& address)>;
void SetWebAddressOpener(WebAddressOpener opener);

// What a program shows for a web address no system browser took (the lobby: its web-page
// dialog); none by default. Called on the UI thread from the event loop, never inside
// OpenWebAddress. UI thread only.
using WebAddressFallback = std::function<void(const std::string& address)>;
void SetWebAddressFallback(WebAddressFallback fallback);

// The log line of a refused address: "browser: refused address <address>" at warning level,
// with the address cut to 200 bytes and its control bytes shown as "%XX".
void LogRefusedAddress(const char* where, const std::string& address);
