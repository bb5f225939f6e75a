// A program's end by exit() while its main window's loop runs: its threads stop before anything goes.
#pragma once

// UI thread only.

#include <cstdint>
#include <functional>

// Qt ends a program with exit() on the UI thread when its X display is lost, with the main window's
// loop still running: the code after the loop never runs. While a hook is armed, such an exit runs
// it first of all, before any object of static storage duration is destroyed and before any exit
// handler (std::atexit) runs, whenever those were made or registered: a thread the hook stops
// still finds every static object it uses whole (the picture cache and the clients' handler tables,
// made on their first use while the loop runs, Qt's and the libraries' own). Only the UI thread's
// own thread-local objects made after the hook was armed go before it.
//
// The hook answers the sends waiting for the UI thread (a thread waiting in one can then stop),
// runs the program's stop, which stops by flag and joins every thread the loop left running, then
// says in the log why the program ended once the lines before it are written (a link's flood of
// lines would otherwise fill the log's queue and drop it), and closes the log.
class CExitHook {
public:
    struct Ending {
        // Stops and joins the program's threads; no window is shown or torn down.
        std::function<void()> stopThreads;
        const char* displayLostLine;  // the log's last line when the X display's connection broke
        const char* otherLine;  // the log's last line for any other exit from inside the loop
        uint32_t logWaitMs;  // the longest each wait for the log's queue takes
    };

    // Arms the hook until it is destroyed. One at a time.
    explicit CExitHook(Ending ending);
    ~CExitHook();
    CExitHook(const CExitHook&) = delete;
    CExitHook& operator=(const CExitHook&) = delete;

private:
    friend struct ExitTrigger;
    void Run();

    Ending m_ending;
};
