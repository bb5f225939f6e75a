// The text of a lobby result handed to the scripts' "OnResult" listener.
#include "ResultText.h"

#include "common/protocol/LobbyMsgId.h"
#include "common/script/LuaListener.h"

#include "foundation/util/PathUtil.h"

#include <cstdio>
#include <cstring>

namespace {

std::string EscapeLuaString(const char* text, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next = i + 1 < length ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (IsGbkLeadByte(c) && next >= 0x40 && next <= 0xFE && next != 0x7F) {
            // A two-byte character: its second byte may be a backslash and stays as it is.
            out.append(text + i, 2);
            ++i;
        } else if (IsGbkLeadByte(c)) {
            // A lead byte that begins no character (before a quote, say) is shown as the text's
            // conversion shows it; kept, it would take the escape's backslash as its second byte.
            out += '?';
        } else if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03u", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string FormatResultText(const ResultInfo& result)
{
    // The escaped text is added whole: an escape takes up to four bytes for one, so a text cut to
    // 1023 bytes could end inside an escape and lose its closing quote. The numbers' part always
    // fits its buffer.
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "{pid=%d, reason=%d, ext1=%d, ext2=%d, ext3=%d, ext4=%d, ext5=%d, extstr=\"",
                  result.pid, result.reason, result.ext1, result.ext2, result.ext3, result.ext4, result.ext5);
    return numbers + EscapeLuaString(result.extstr, strnlen(result.extstr, sizeof result.extstr)) + "\"}";
}

void FireResultToScripts(const ResultInfo& result)
{
    if (result.pid == LobbyMsgId::Login)
        CLuaListener::GetInstance()->FireText("OnResult", FormatResultText(result));
}
