// The lobby application: start-up in its fixed order, the main window run modally, shut-down.
#pragma once

#include "foundation/base/Log.h"

#include <memory>

class CAvatarPreloader;
class CMainDlg;
class CPublicAddressLookup;
class QObject;

// One instance for the process, made in main on the UI thread after the application object.
// InitInstance and ExitInstance run on the UI thread; as the log's line sink it prints each line
// on standard error from the log's writer thread.
class CLobbyApp : public ILogSink {
public:
    CLobbyApp();
    ~CLobbyApp() override;

    // Prepares the process, runs the main window modally and tears the window down; false
    // always (the program ends when the main window's loop ends, or at a failed step).
    bool InitInstance();
    // Stops the worker threads and releases what start-up made; the program's exit code.
    int ExitInstance();

    void OnLogLine(const char* line) override;
    size_t LineBytes(const char* line) override;

    // Before InitInstance: the program folder holds a damaged install of the lobby (one that did
    // not finish and can be neither completed nor undone); the player is told and nothing runs.
    void SetInstallDamaged() { m_installDamaged = true; }

private:
    // The process exits while the main window's loop still runs (Qt ends it with exit() when the
    // X display is lost): the links' and workers' threads stop by flag and are joined. No window
    // is shown or torn down. UI thread, from the exit hook.
    void StopThreadsInExit();
    void ReadAvatarCounts();
    // Stops the start-up's worker threads; they write the avatar map and the public address.
    void StopWorkers();

    std::unique_ptr<CPublicAddressLookup> m_publicAddress;
    std::unique_ptr<CAvatarPreloader> m_preloader;
    std::unique_ptr<QObject> m_preloadRelease;  // the context of the preloader's release; goes first
    CMainDlg* m_mainDlg = nullptr;  // while its loop runs
    bool m_crashReporter = false;  // installed
    const char* m_endReason = "its start failed";  // said as the lobby ends
    bool m_installDamaged = false;
};
