// The registry of script call-backs by event name, and the firing of events into scripts.
#pragma once

// UI thread only: scripts attach on the UI thread and the main window fires there. No lock.

#include "LuaRef.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CLuaListener {
public:
    struct Entry {
        int32_t cookie;
        std::unique_ptr<LuaRef> ref;
    };
    struct Listeners {
        std::map<std::string, Entry> entries;  // at most one listener per event name
        int32_t counter = 0;  // the next cookie
    };

    static CLuaListener* GetInstance();

    // The table, created empty when there is none.
    Listeners* GetListeners();
    bool HasListener(const std::string& name);
    // An existing entry keeps its function (the offered reference is not stored) and gives its
    // cookie; otherwise the counter's value, and the counter rises.
    int32_t AddListener(const std::string& name, lua_State* state, int reference);
    // The updater's form: every call takes the counter's next value as its cookie; an existing
    // entry keeps its function and the offered reference is released.
    int32_t AddListenerCounted(const std::string& name, lua_State* state, int reference);
    // Calls the listener of the name with one argument: the GBK text as UTF-8, or the integer.
    // A failing listener shows the kit's error text in a box. No listener: nothing happens.
    void FireText(const std::string& name, const std::string& text);
    void FireNumber(const std::string& name, int32_t value);
    // Calls the listener of the name with three integers, in order; 1 when there is none.
    int32_t FireEvent3(const std::string& name, int32_t first, int32_t second, int32_t third);
    // Releases every reference, then the table (before the kit's state closes).
    void Clear();

private:
    void Fire(const std::string& name, bool isText, const std::string& text, int32_t value);

    std::unique_ptr<Listeners> m_listeners;
};
