// A value handed to a script function: nil, boolean, number, text or table, nested.
#pragma once

extern "C" {
#include <lua.h>
}

#include <string>
#include <utility>
#include <vector>

class ScriptValue {
public:
    enum class Kind { Nil, Boolean, Number, Text, Table };

    ScriptValue() = default;
    static ScriptValue Boolean(bool value);
    static ScriptValue Number(double value);
    // A GBK text; it reaches the script as UTF-8, up to its first zero.
    static ScriptValue Text(std::string gbk);
    static ScriptValue Table();

    // Table entries, kept in the order given: by text key, or at the next array index (from 1).
    ScriptValue& Set(std::string key, ScriptValue value);
    ScriptValue& Append(ScriptValue value);

    Kind GetKind() const { return m_kind; }
    // Pushes the value (tables with lua_createtable and lua_settable). UI thread only; inside a
    // protected call (KitCallChunk), since making a value may raise at the state's memory cap.
    void Push(lua_State* state) const;

private:
    Kind m_kind = Kind::Nil;
    bool m_boolean = false;
    double m_number = 0;
    std::string m_text;
    std::vector<std::pair<std::string, ScriptValue>> m_fields;
    std::vector<ScriptValue> m_items;
};
