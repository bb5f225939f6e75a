// How every script object method reads its arguments and hands texts back to scripts.
#pragma once

// Index 1 of a method's stack is the object; arguments begin at index 2. Texts from scripts are
// UTF-8 and become GBK; texts to scripts are GBK and become UTF-8. Keeps no state.

extern "C" {
#include <lua.h>
}

#include <cstdint>
#include <string>

// lua_tonumber truncated toward zero to 64 bits, of which the low 32 are kept; a missing
// number reads 0, a NaN or a value outside 64 bits as the processor's "indefinite" (low bits 0).
int32_t ScriptArgInt(lua_State* state, int index);
// The text as it arrives (lua_tolstring); empty when missing or not a text.
std::string ScriptArgRaw(lua_State* state, int index);
// The text converted from UTF-8 to GBK.
std::string ScriptArgAnsi(lua_State* state, int index);
// Pushes a GBK text (up to its first zero) converted to UTF-8.
void PushAnsiAsUtf8(lua_State* state, const std::string& text);
