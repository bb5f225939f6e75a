// The registry of script call-backs by event name, and the firing of events into scripts.
#include "LuaListener.h"

#include "foundation/util/TextConv.h"
#include "platform/kit/UiKit.h"
#include "platform/win/MessageBox.h"

namespace {

// One call of a listener: its function and arguments are pushed inside a protected step, so that
// at the state's memory cap the call fails instead of the state panicking.
struct ListenerCall {
    int reference;
    int count;
    const int32_t* numbers;
    const std::string* utf8;  // the one text argument, or null
    int result;
};

int CallListenerStep(lua_State* state)
{
    auto* call = static_cast<ListenerCall*>(lua_touserdata(state, 1));
    lua_rawgeti(state, LUA_REGISTRYINDEX, call->reference);
    if (call->utf8)
        lua_pushstring(state, call->utf8->c_str());
    for (int i = 0; i < call->count; ++i)
        lua_pushinteger(state, call->numbers[i]);
    call->result = XLLRT_LuaCall(state, call->count + (call->utf8 ? 1 : 0), 0, u"");
    return 0;
}

// Runs the call and shows what failed in the script-error box (counted as a script's box); the
// stack is left as it was found. The result of the call, non-zero when it failed.
int CallListener(lua_State* state, ListenerCall call)
{
    const int top = lua_gettop(state);
    std::string error;
    if (lua_cpcall(state, CallListenerStep, &call) != 0) {
        error = lua_isstring(state, -1) ? lua_tostring(state, -1) : "not enough memory";
        call.result = 1;
    } else if (call.result != 0) {
        error = XLLRT_GetLastError(state);
    }
    lua_settop(state, top);
    if (call.result != 0) {
        CKitBoxScope box;
        MessageBox(nullptr, error.c_str(), nullptr, MB_OK);
    }
    return call.result;
}

}  // namespace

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
    const int32_t numbers[3] = {first, second, third};
    return CallListener(state, ListenerCall{reference, 3, numbers, nullptr, 0});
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
    if (isText) {
        const std::string utf8 = AnsiToUtf8(text);
        CallListener(state, ListenerCall{reference, 0, nullptr, &utf8, 0});
    } else {
        CallListener(state, ListenerCall{reference, 1, &value, nullptr, 0});
    }
}

void CLuaListener::Clear()
{
    if (m_listeners)
        for (auto& [name, entry] : m_listeners->entries)
            entry.ref.reset();
    m_listeners.reset();
}
