// The steps both configuration readers take with a Lua file: running its text, reading numbers.
#include "ConfigChunk.h"

#include "LuaSandbox.h"

#include <climits>
#include <cmath>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace ConfigChunk {

Outcome Run(lua_State* state, const std::string& source, const std::string& path, int64_t budget)
{
    size_t skip = 0;
    if (!source.empty() && source[0] == '#') {
        skip = source.find('\n');
        // A file that is only a "#" line without a line end leaves nothing to load and runs as an
        // empty chunk.
        if (skip == std::string::npos)
            skip = source.size();
    }
    // The Lua loader tells a precompiled chunk by its first byte, so the byte tested is the first
    // one it will be given. After a "#" line that is the line end, and the rest is parsed as text.
    if (skip < source.size() && source[skip] == LUA_SIGNATURE[0])
        return Outcome::Precompiled;
    const int top = lua_gettop(state);
    const std::string chunkName = "@" + path;
    Outcome outcome = Outcome::Ran;
    const int loaded = luaL_loadbuffer(state, source.data() + skip, source.size() - skip, chunkName.c_str());
    if (loaded == LUA_ERRSYNTAX)
        outcome = Outcome::SyntaxError;
    else if (loaded != 0)
        outcome = Outcome::LoadError;
    else if (LuaSandbox::PCall(state, 0, LUA_MULTRET, budget) != 0)
        outcome = Outcome::RunError;
    // The error message, or whatever the chunk returned, is dropped.
    lua_settop(state, top);
    return outcome;
}

int32_t TruncateToInt32(double number)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(number))
        return 0;
    if (number <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (number >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    // In range by now: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<int32_t>(number);
}

namespace {

locale_t CLocale()
{
    // Made once and never freed, because threads may still have it installed.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

// uselocale changes only the calling thread and returns what it had, so the object must be
// destroyed on the thread that made it, nested ones in reverse order.
CNumberLocale::CNumberLocale() : m_previous(uselocale(CLocale())) {}

CNumberLocale::~CNumberLocale()
{
    uselocale(m_previous);
}

}  // namespace ConfigChunk
