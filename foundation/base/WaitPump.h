// The hook through which a waiting UI thread keeps serving messages sent to it from other threads.
#pragma once

// The window layer registers its pump on the UI thread. Foundation waits that run on that
// thread (thread stops, event waits) call it at least every 10 ms, so a dispatcher blocked in
// a cross-thread SendMessage never deadlocks against the UI thread waiting for it.
using WaitPumpFn = void (*)();

// Registers the pump for the calling thread (null unregisters). Called on the UI thread only.
void SetWaitPump(WaitPumpFn pump);

// True when the calling thread has a pump registered. Safe from any thread.
bool IsWaitPumpThread();

// Runs the pump when the calling thread registered one. Safe from any thread.
void RunWaitPump();
