// Sending and posting window messages, from the UI thread and from any other thread.
#pragma once

// Stands in for the system's message queues. A send from another thread waits until the UI
// thread has run the handler and returns its result. The UI thread serves such sends in every
// loop it runs (main loop, modal dialogs, message boxes) and in foundation waits (WaitPump.h).
// A send returns 0 at once when the window is gone or shut-down has begun.

#include "WinDefs.h"

#include <functional>

// Safe from any thread.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Safe from any thread; messages to one window arrive in the order they were posted.
// FALSE when the window is gone.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Runs the work on the UI thread and returns its result, waiting as a send does (0 after
// shut-down began). Safe from any thread.
LRESULT RunOnUiThread(const std::function<LRESULT()>& work);
// A send that nobody waits for (the system's SendNotifyMessage, with work for the message): the
// work joins the sends waiting for the UI thread, so it runs after every send queued before it
// and before every send queued after it, from any thread, while the caller goes on at once. For
// work that may run a modal loop (a message box, a script): the sender is not held meanwhile.
// The work is dropped unrun when the window is destroyed first or shut-down begins; FALSE when
// it could not be queued. On the UI thread it runs at once. Safe from any thread.
BOOL SendNotifyWork(HWND hwnd, std::function<void()> work);
BOOL IsWindow(HWND hwnd);
// Asks the UI thread's loops to end with the exit code once the messages posted before have been
// handled: every loop running then ends (the modal ones too, as the system's quit message ends
// them) and a loop begun later ends at once. The layer's shut-down begins at once: sends from
// other threads, waiting or later, are answered 0 from now on. Safe from any thread.
void PostQuitMessage(int exitCode);

// True on the thread that runs the windows.
bool IsUiThread();
// Every UI-only call of the layer starts with this: once the layer has started, a call from
// another thread stops the program with a message naming the call (a sink that forgot the
// hand-off would otherwise touch widgets from its own thread). Safe from any thread.
void AssertUiThread(const char* call);
// Serves the sends waiting for the UI thread when it is called (later ones wait for the next
// call, so senders that never pause cannot hold it). Called on the UI thread only.
void PumpSentMessages();

// Every modal loop of the UI thread (a dialog's, a message box's, a menu's, a script window's)
// counts itself with this scope while it runs; the main window's own loop (the program's, run by
// its DoModal) does not. Since such a loop serves sends and posts, code that would free what the
// loop's opener still uses (a room leaving while its password box is up) asks whether one runs
// and, if so, puts the work off.
class CModalLoopScope {
public:
    CModalLoopScope();
    ~CModalLoopScope();
    CModalLoopScope(const CModalLoopScope&) = delete;
    CModalLoopScope& operator=(const CModalLoopScope&) = delete;
};
bool IsModalLoopRunning();
// Runs the work now when no modal loop runs on this thread; otherwise once the last one has ended,
// from the event loop it returns to (after the code that opened it has returned), and again no
// sooner than a later modal loop's end. UI thread.
void RunOutsideModalLoops(std::function<void()> work);

// Makes the calling thread the UI thread and starts serving sends (WinLayerInit calls it,
// once the application object exists). Shut-down begins by itself when the process exits.
void StartMessaging();
// Answers every waiting send with 0 and drops the hand-overs; later sends from other threads
// return 0 at once.
void BeginMessagingShutdown();
// Shut-down as the process exits (StartMessaging registers it; a program whose own exit hook stops
// threads calls it first): called on the UI thread, it also answers with 0 the sends whose
// handlers the exit cut short, since that thread never returns to them.
void EndMessagingAtExit();
bool IsMessagingShutDown();
// Answers with 0 the sends still waiting for a window that is being destroyed.
void AnswerSendsTo(HWND hwnd);
// The window's destruction has begun: the sends waiting for it are answered with 0, and sends
// from other threads return 0 at once from now on (its WM_DESTROY handlers may wait for those
// threads to end, as a game module's close does). Same-thread sends still reach it.
void RefuseSendsTo(HWND hwnd);
// The window is gone from the registry, which refuses its handle from now on.
void ForgetRefusedWindow(HWND hwnd);
