// A value handed to a script function: nil, boolean, number, text or table, nested.
#include "ScriptValue.h"

#include "foundation/util/TextConv.h"

// Builds a value as a tree in C++ memory; no script state is touched until Push copies the tree
// onto the Lua stack, calling itself for nested entries. The kind alone decides which member Push
// reads, and Set and Append leave the kind as it is, so entries added to anything but a Table are
// never pushed.
ScriptValue ScriptValue::Boolean(bool value)
{
    ScriptValue v;
    v.m_kind = Kind::Boolean;
    v.m_boolean = value;
    return v;
}

ScriptValue ScriptValue::Number(double value)
{
    ScriptValue v;
    v.m_kind = Kind::Number;
    v.m_number = value;
    return v;
}

ScriptValue ScriptValue::Text(std::string gbk)
{
    ScriptValue v;
    v.m_kind = Kind::Text;
    v.m_text = std::move(gbk);
    return v;
}

ScriptValue ScriptValue::Table()
{
    ScriptValue v;
    v.m_kind = Kind::Table;
    return v;
}

ScriptValue& ScriptValue::Set(std::string key, ScriptValue value)
{
    // A repeated key is kept twice here; in the script's table the later value replaces the
    // earlier.
    m_fields.emplace_back(std::move(key), std::move(value));
    return *this;
}

ScriptValue& ScriptValue::Append(ScriptValue value)
{
    m_items.push_back(std::move(value));
    return *this;
}

void ScriptValue::Push(lua_State* state) const
{
    // Nested tables need a few slots each.
    lua_checkstack(state, 4);
    switch (m_kind) {
    case Kind::Nil:
        lua_pushnil(state);
        break;
    case Kind::Boolean:
        lua_pushboolean(state, m_boolean);
        break;
    case Kind::Number:
        lua_pushnumber(state, m_number);
        break;
    case Kind::Text:
        lua_pushstring(state, AnsiToUtf8(m_text).c_str());
        break;
    case Kind::Table:
        lua_createtable(state, static_cast<int>(m_items.size()), static_cast<int>(m_fields.size()));
        for (size_t i = 0; i < m_items.size(); ++i) {
            lua_pushinteger(state, static_cast<lua_Integer>(i + 1));
            m_items[i].Push(state);
            lua_settable(state, -3);
        }
        for (const auto& [key, value] : m_fields) {
            // Unlike texts, keys are not converted from GBK: the script sees their bytes as given,
            // up to the first zero.
            lua_pushstring(state, key.c_str());
            value.Push(state);
            lua_settable(state, -3);
        }
        break;
    }
}
