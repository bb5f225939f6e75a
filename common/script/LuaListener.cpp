// The registry of script call-backs by event name, and the firing of events into scripts.
#include "LuaListener.h"

#include "foundation/util/TextConv.h"
#include "platform/kit/UiKit.h"
#include "platform/win/MessageBox.h"

CLuaListener* CLuaListener::GetInstance()
{
    static CLuaListener instance;
    return &instance;
}

CLuaListener::Listeners* CLuaListener::GetListeners()
{
    if (!m_listeners)
        m_listeners = std::make_unique<Listeners>();
    return m_listeners.get();
}

bool CLuaListener::HasListener(const std::string& name)
{
    return GetListeners()->entries.count(name) != 0;
}

int32_t CLuaListener::AddListener(const std::string& name, lua_State* state, int reference)
{
    Listeners* listeners = GetListeners();
    auto found = listeners->entries.find(name);
    if (found != listeners->entries.end())
        return found->second.cookie;
    const int32_t cookie = listeners->counter++;
    listeners->entries.emplace(name, Entry{cookie, std::make_unique<LuaRef>(state, reference)});
    return cookie;
}

int32_t CLuaListener::AddListenerCounted(const std::string& name, lua_State* state, int reference)
{
    Listeners* listeners = GetListeners();
    const int32_t cookie = listeners->counter++;
    if (listeners->entries.count(name) != 0)
        LuaRef unused(state, reference);  // released here: the earlier listener stays
    else
        listeners->entries.emplace(name, Entry{cookie, std::make_unique<LuaRef>(state, reference)});
    return cookie;
}

int32_t CLuaListener::FireEvent3(const std::string& name, int32_t first, int32_t second, int32_t third)
{
    Listeners* listeners = GetListeners();
    auto found = listeners->entries.find(name);
    if (found == listeners->entries.end())
        return 1;
    lua_State* state = found->second.ref->m_state;
    const int reference = found->second.ref->m_reference;
    if (!state)
        return 1;
    const int top = lua_gettop(state);
    lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
    lua_pushinteger(state, first);
    lua_pushinteger(state, second);
    lua_pushinteger(state, third);
    const int result = XLLRT_LuaCall(state, 3, 0, u"");
    if (result != 0)
        MessageBox(nullptr, XLLRT_GetLastError(state), nullptr, MB_OK);
    lua_settop(state, top);
    return result;
}

void CLuaListener::FireText(const std::string& name, const std::string& text)
{
    Fire(name, true, text, 0);
}

void CLuaListener::FireNumber(const std::string& name, int32_t value)
{
    Fire(name, false, std::string(), value);
}

void CLuaListener::Fire(const std::string& name, bool isText, const std::string& text, int32_t value)
{
    Listeners* listeners = GetListeners();
    auto found = listeners->entries.find(name);
    if (found == listeners->entries.end())
        return;
    // The listener may attach others or clear the table while it runs: keep what the call needs.
    lua_State* state = found->second.ref->m_state;
    const int reference = found->second.ref->m_reference;
    if (!state)
        return;
    const int top = lua_gettop(state);
    lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
    if (isText)
        lua_pushstring(state, AnsiToUtf8(text).c_str());
    else
        lua_pushinteger(state, value);
    if (XLLRT_LuaCall(state, 1, 0, u"") != 0)
        MessageBox(nullptr, XLLRT_GetLastError(state), nullptr, MB_OK);
    lua_settop(state, top);
}

void CLuaListener::Clear()
{
    if (m_listeners)
        for (auto& [name, entry] : m_listeners->entries)
            entry.ref.reset();
    m_listeners.reset();
}
