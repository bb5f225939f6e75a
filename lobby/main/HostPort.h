// Address texts of the form host, colon, port.
#pragma once

#include <cstdint>
#include <string>

#include "common/protocol/RelayTarget.h"

// Splits the text at ":"; true for exactly two parts whose port is a decimal number from 1 to
// 65535 (a port outside that range would reach another server).
bool SplitHostPort(const std::string& text, std::string* host, int32_t* port);
// The relay target of a ".targetserver" value: its host (at most 19 characters) and port; false,
// with the target left empty, for a value SplitHostPort refuses.
bool ParseRelayTarget(const std::string& text, RelayTarget* target);
