// The steps both configuration readers take with a Lua file: running its text, reading numbers.
#pragma once

#include <cstdint>
#include <string>

#include <locale.h>

struct lua_State;

namespace ConfigChunk {

enum class Outcome { Ran, Precompiled, SyntaxError, LoadError, RunError };

// Runs source (a file's bytes) in the state as the chunk "@path" under budget instructions. A first
// line starting with "#" is skipped as luaL_loadfile does (its line end stays, so line numbers
// hold); a precompiled chunk is refused without running, since it could break out of the
// restricted state. The stack is left as it was found; what the chunk assigned before an error
// stays. The state must come from LuaSandbox::NewState.
Outcome Run(lua_State* state, const std::string& source, const std::string& path, int64_t budget);

// A number with its fraction dropped (toward zero), held to the int32 range; NaN gives 0.
int32_t TruncateToInt32(double number);

// Switches the calling thread to the "C" locale while it lives: Lua reads and writes numbers
// after LC_NUMERIC, and configuration files are written with "." whatever the process locale is.
class CNumberLocale {
public:
    CNumberLocale();
    ~CNumberLocale();
    CNumberLocale(const CNumberLocale&) = delete;
    CNumberLocale& operator=(const CNumberLocale&) = delete;

private:
    locale_t m_previous;
};

}  // namespace ConfigChunk
