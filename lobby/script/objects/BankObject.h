// The "Quarn.Bank" script object: the bank, as the UI packages' scripts call it.
#pragma once

// Methods run on the UI thread; each takes the object at index 1 and its arguments from index 2
// and returns how many results it pushed.

#include "platform/kit/UiKit.h"

class IBankSink;

// The bank behind "Quarn.Bank". It holds the main window's interface, null until the main window's
// initialisation hands it over. UI thread only.
class CBankApp {
public:
    static CBankApp* GetInstance();
    void SetSink(IBankSink* sink) { m_sink = sink; }
    IBankSink* GetSink() const { return m_sink; }

private:
    IBankSink* m_sink = nullptr;
};

class CBankObject {
public:
    // The object's placeholder, made on first use and kept until the process ends.
    static void* GetObject(void* userData);

    static int DrawMoney(lua_State* state);
};

// Registers "Quarn.Bank" with its methods when env is not null.
void RegisterBankObject(XL_LRT_ENV_HANDLE env);
