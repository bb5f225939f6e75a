// The machine's network-card address as text, from the system's list of network interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The text is six bytes as two upper-case hexadecimal digits each, joined by "." (17
// characters), or empty. Every function reads the interface folder afresh and keeps no state
// other than the folder set by SetNetClassRoot; safe from any thread.

// The first source that yields an address, in this order: GetMacFromNetworkCards,
// ReadMacsByNetbios, ReadMacsByAdaptersInfo; from a list, the entry with key 0 or else the
// smallest key. Empty when none does.
std::string GetMacAddress();

// The address of the first physical network card (one backed by a device), by interface index;
// loopback and all-zero addresses are left out. 0 with the text in buffer, -1 otherwise (also
// for a missing buffer or a size of 17 or less).
int32_t GetMacFromNetworkCards(char* buffer, size_t size);

// NetBIOS does not exist here: always empty.
std::map<int32_t, std::string> ReadMacsByNetbios();

// Every interface with an address (physical or not, loopback and all-zero ones left out), keyed
// by interface index.
std::map<int32_t, std::string> ReadMacsByAdaptersInfo();

// The folder listing the interfaces, "/sys/class/net" unless a test points it elsewhere; an
// empty text restores the default.
void SetNetClassRoot(const std::string& folder);
