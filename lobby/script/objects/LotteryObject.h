// The "Quarn.Lottery" script object: the lottery, as the UI packages' scripts call it.
#pragma once

// Methods run on the UI thread; each takes the object at index 1 and its arguments from index 2
// and returns how many results it pushed.

#include "platform/kit/UiKit.h"

class ILotterySink;

// The lottery actions behind "Quarn.Lottery". It holds the main window's interface, null until the main window's
// initialisation hands it over. UI thread only.
class CLotteryApp {
public:
    static CLotteryApp* GetInstance();
    void SetSink(ILotterySink* sink) { m_sink = sink; }
    ILotterySink* GetSink() const { return m_sink; }

private:
    ILotterySink* m_sink = nullptr;
};

class CLotteryObject {
public:
    // The object's placeholder, made on first use and kept until the process ends.
    static void* GetObject(void* userData);

    static int GetLotteryInfo(lua_State* state);
    static int ExitRoom(lua_State* state);
};

// Registers "Quarn.Lottery" with its methods when env is not null.
void RegisterLotteryObject(XL_LRT_ENV_HANDLE env);
