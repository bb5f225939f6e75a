// The text of a lobby result handed to the scripts' "OnResult" listener.
#pragma once

#include "common/protocol/ResultInfo.h"

#include <string>

// "{pid=%d, reason=%d, ext1=%d, ext2=%d, ext3=%d, ext4=%d, ext5=%d, extstr=\"%s\"}" of the record
// (GBK), at most 1023 bytes. The server's extstr is escaped as a Lua string body (backslash,
// quote, line ends and other control bytes), whole GBK characters left as they are, so a script
// that reads the text as a table literal gets exactly the server's text and nothing else.
std::string FormatResultText(const ResultInfo& result);

// Fires "OnResult" with that text for a result of the login request (pid 25010); other results
// fire nothing. UI thread only.
void FireResultToScripts(const ResultInfo& result);
