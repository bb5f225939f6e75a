// How every script object method reads its arguments and hands texts back to scripts.
#include "ScriptArgs.h"

#include "foundation/util/TextConv.h"

#include <cmath>
#include <cstring>

int32_t ScriptArgInt(lua_State* state, int index)
{
    const lua_Number number = lua_tonumber(state, index);
    constexpr lua_Number kLimit = 9223372036854775808.0;  // 2^63
    if (std::isnan(number) || number >= kLimit || number < -kLimit)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(number))));
}

std::string ScriptArgRaw(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TSTRING && lua_type(state, index) != LUA_TNUMBER)
        return std::string();
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    // Texts are read up to their first zero, as the methods take them.
    return text ? std::string(text, strnlen(text, length)) : std::string();
}

std::string ScriptArgAnsi(lua_State* state, int index)
{
    return Utf8ToAnsi(ScriptArgRaw(state, index));
}

void PushAnsiAsUtf8(lua_State* state, const std::string& text)
{
    lua_pushstring(state, AnsiToUtf8(text).c_str());
}
